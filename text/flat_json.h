// A reader of one JSON object whose values are strings, numbers and
// booleans only (a device log's record): strict, so that a line cut short or
// changed by hand reads as no object. Whitespace between tokens is allowed
// as JSON allows it; nested values, null and trailing bytes are not.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tovan {

enum class JsonKind { String, Number, Boolean };

struct JsonField {
    std::string key;
    std::string value;  // a string unescaped; a number or a boolean as written
    JsonKind kind = JsonKind::String;
};

class FlatJsonObject {
public:
    // 0, or -1 when `line` is no such object (nothing found is kept then).
    [[nodiscard]] int parse(std::string_view line);
    // The first field named `key`, or nullptr.
    const JsonField* find(std::string_view key) const;
    std::size_t size() const { return count_; }
    const JsonField& operator[](std::size_t i) const { return fields_[i]; }

private:
    // The fields of earlier lines are reused, so that reading a long log
    // does not allocate for every value.
    std::vector<JsonField> fields_;
    std::size_t count_ = 0;
};

}  // namespace tovan
