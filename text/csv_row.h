// A reader of one CSV row as the device log writes it: fields split at
// commas, a quoted field's quotes removed and its doubled quotes made one.
// Strict: a quote left open, or a quote inside an unquoted field, is no row.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tovan {

class CsvRow {
public:
    // 0, or -1 when `line` is no row (nothing found is kept then).
    [[nodiscard]] int parse(std::string_view line);
    std::size_t size() const { return count_; }
    const std::string& operator[](std::size_t i) const { return fields_[i]; }

private:
    // The fields of earlier rows are reused, so that reading a long log does
    // not allocate for every value.
    std::vector<std::string> fields_;
    std::size_t count_ = 0;
};

}  // namespace tovan
