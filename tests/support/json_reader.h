// A small JSON reader for checking tovan-cli's output lines: objects,
// arrays, strings (with \u escapes), numbers, true, false and null.
#pragma once
#include <charconv>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tovan::test {

// Parses a JSON text by recursive descent into a tree of Json nodes that a test then looks up by
// key. One read position moves forward through the text: value() picks a branch by the first
// character after any blanks and calls itself for members and elements. The helpers move that
// position past what they match, and a false from any level passes straight up and ends the parse.
// A node's type tells which of its other members was filled.
struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    // A missing key, or a node that is not an object, gives one shared Null node and adds nothing,
    // so chained lookups work but absent and null look the same.
    const Json& operator[](const std::string& key) const
    {
        static const Json none;
        const auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
};

class JsonReader {
public:
    // True when `text` is exactly one JSON value.
    static bool parse(const std::string& text, Json& out)
    {
        JsonReader r(text);
        // On failure `out` may already hold the part read so far.
        if (!r.value(out))
            return false;
        r.space();
        return r.at_ == text.size();
    }

private:
    explicit JsonReader(const std::string& text) : s_(text) {}

    void space()
    {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }
    bool eat(char c)
    {
        space();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool word(const char* w)
    {
        // Near the end of the text compare() sees fewer characters, so "tru" is a mismatch and the
        // position stays put.
        const std::string t = w;
        if (s_.compare(at_, t.size(), t) != 0)
            return false;
        at_ += t.size();
        return true;
    }
    // Four hex digits reach 0xFFFF at most, so three bytes are enough. 0xE9 takes the middle
    // branch: 0xC0 | 3, then 0x80 | 0x29, giving C3 A9.
    static void put_utf8(std::string& out, unsigned cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    bool string(std::string& out)
    {
        if (!eat('"'))
            return false;
        while (at_ < s_.size()) {
            // Unsigned, or UTF-8 bytes from 0x80 up could be negative and fail the control
            // character test below.
            const unsigned char c = static_cast<unsigned char>(s_[at_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;  // raw control characters are not allowed
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= s_.size())
                return false;
            const char e = s_[at_++];
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (at_ + 4 > s_.size())
                    return false;
                put_utf8(out, static_cast<unsigned>(std::strtoul(s_.substr(at_, 4).c_str(), nullptr, 16)));
                at_ += 4;
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    bool value(Json& out)
    {
        space();
        if (at_ >= s_.size())
            return false;
        const char c = s_[at_];
        if (c == '{') {
            out.type = Json::Type::Object;
            ++at_;
            // The empty object is taken here because the loop demands a key, which also makes a
            // comma before the brace fail.
            if (eat('}'))
                return true;
            do {
                std::string key;
                Json item;
                if (!string(key) || !eat(':') || !value(item))
                    return false;
                // A repeated key keeps its last value.
                out.fields[key] = std::move(item);
            } while (eat(','));
            return eat('}');
        }
        if (c == '[') {
            out.type = Json::Type::Array;
            ++at_;
            if (eat(']'))
                return true;
            do {
                Json item;
                if (!value(item))
                    return false;
                out.items.push_back(std::move(item));
            } while (eat(','));
            return eat(']');
        }
        if (c == '"') {
            out.type = Json::Type::String;
            return string(out.string);
        }
        if (word("true") || word("false")) {
            out.type = Json::Type::Bool;
            // Both words end in "e"; the letter before it is "u" in true and "s" in false.
            out.boolean = s_[at_ - 1] == 'e' && s_[at_ - 2] == 'u';
            return true;
        }
        if (word("null"))
            return true;
        // from_chars, as a reader in any locale reads the '.' of JSON.
        const auto [end, error] = std::from_chars(s_.data() + at_, s_.data() + s_.size(), out.number);
        if (error != std::errc{})
            return false;
        out.type = Json::Type::Number;
        // Continues right after the number: in "42}" the brace is next.
        at_ = static_cast<std::size_t>(end - s_.data());
        return true;
    }

    // Refers to the caller's text, which outlives the reader made inside parse().
    const std::string& s_;
    std::size_t at_ = 0;
};

}  // namespace tovan::test
