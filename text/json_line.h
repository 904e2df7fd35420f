// One JSON object, built field by field and written as one line. Strings keep
// their UTF-8; control characters are escaped and invalid UTF-8 becomes U+FFFD.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tovan {

class JsonLine {
public:
    JsonLine& add(std::string_view key, std::string_view value);
    JsonLine& add(std::string_view key, const char* value) { return add(key, std::string_view(value)); }
    JsonLine& add(std::string_view key, std::int64_t value);
    JsonLine& add(std::string_view key, std::uint64_t value);
    JsonLine& add(std::string_view key, int value) { return add(key, static_cast<std::int64_t>(value)); }
    JsonLine& add(std::string_view key, unsigned value) { return add(key, static_cast<std::uint64_t>(value)); }
    JsonLine& add(std::string_view key, double value);
    JsonLine& add(std::string_view key, bool value);
    // A value that is JSON already (an object or an array).
    JsonLine& add_json(std::string_view key, std::string_view json);

    // The object, without a line break.
    std::string text() const { return body_ + "}"; }

private:
    void key(std::string_view name);

    std::string body_ = "{";
};

// `text` as a JSON string, quotes included.
std::string json_string(std::string_view text);

// A JSON array of `items`, each written as JSON by `item_json`.
template <typename Items, typename ItemJson>
std::string json_array(const Items& items, ItemJson item_json)
{
    std::string list = "[";
    for (const auto& item : items) {
        if (list.size() > 1)
            list += ',';
        list += item_json(item);
    }
    return list + "]";
}

}  // namespace tovan
