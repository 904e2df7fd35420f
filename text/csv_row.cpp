/*
 * Splits a row in one pass, each turn of the loop reading one field and then the comma or the end
 * after it. Field slots outlive a call, so only the first size() of them belong to the current
 * row.
 */
#include "text/csv_row.h"

#include <algorithm>

namespace tovan {

int CsvRow::parse(std::string_view line)
{
    count_ = 0;
    std::size_t at = 0;
    for (;;) {
        // A new slot is made only when this row has more fields than any before it.
        if (count_ == fields_.size())
            fields_.emplace_back();
        std::string& field = fields_[count_++];
        field.clear();
        if (at < line.size() && line[at] == '"') {
            for (++at;; ++at) {
                if (at >= line.size()) {
                    count_ = 0;
                    return -1;
                }
                if (line[at] != '"') {
                    field += line[at];
                } else if (at + 1 < line.size() && line[at + 1] == '"') {
                    // A doubled quote is one quote of the value: "b""c" in quotes reads as b"c.
                    field += '"';
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
        } else {
            // With no comma left, find gives npos and min makes it the line's end.
            const std::size_t end = std::min(line.find(',', at), line.size());
            field.assign(line.substr(at, end - at));
            at = end;
            if (field.find('"') != std::string::npos) {
                count_ = 0;
                return -1;
            }
        }
        if (at == line.size())
            return 0;
        if (line[at] != ',') {
            count_ = 0;
            return -1;
        }
        // A comma at the very end leads to one more, empty field: `a,` has two. An empty line has
        // one.
        ++at;
    }
}

}  // namespace tovan
