/*
 * Reads one flat JSON object in a single forward pass, without backtracking. A cursor holds the
 * position and takes tokens, unescaping strings and copying numbers and booleans as written; the
 * parse loop drives it through key, colon, value and comma. Any mismatch leaves the loop with the
 * object unclosed, and the one check after it then drops everything found. Field slots are kept
 * between calls, with a count telling how many are current.
 */
#include "text/flat_json.h"

#include <cstdint>

namespace tovan {
namespace {

// A position in the text that only moves forward and never passes its end. The readers return
// false on a mismatch, perhaps with the position already moved and `out` partly written, so a
// failure must end the parse.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool at_end() const { return at_ >= text_.size(); }
    char peek() const { return at_end() ? '\0' : text_[at_]; }
    void skip_space()
    {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at_;
    }
    bool take(char c)
    {
        // peek() gives '\0' at the end as well as for a real zero byte; at_end() tells them apart,
        // so the position cannot step past the text.
        if (peek() != c || at_end())
            return false;
        ++at_;
        return true;
    }

    // A string after its opening quote, unescaped into `out`.
    bool string(std::string& out)
    {
        out.clear();
        for (;;) {
            if (at_end())
                return false;
            const char c = text_[at_++];
            if (c == '"')
                return true;
            // JSON wants control characters escaped, so a raw tab or line break inside a string is
            // refused. The cast keeps bytes from 0x80 up, negative where char is signed, from
            // being caught here.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_end())
                return false;
            switch (text_[at_++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
                if (!code_point(out))
                    return false;
                break;
            default: return false;
            }
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, written into `out`.
    bool number(std::string& out)
    {
        const std::size_t from = at_;
        take('-');
        // Nothing more is read after a leading zero: 01 yields "0", and the parse then fails on
        // the 1, which is neither a comma nor a brace.
        if (!take('0')) {
            if (peek() < '1' || peek() > '9')
                return false;
            digits();
        }
        if (take('.') && !digits())
            return false;
        if (take('e') || take('E')) {
            // The exponent's sign is optional, at most one of the two; the digits after it are
            // not.
            if (!take('+'))
                take('-');
            if (!digits())
                return false;
        }
        out.assign(text_.substr(from, at_ - from));
        return true;
    }

    bool word(std::string_view word, std::string& out)
    {
        // Near the end substr is shorter than the word and cannot match. A mismatch moves nothing,
        // which lets value() try "true" and then "false" from the same place.
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        out.assign(word);
        return true;
    }

private:
    bool digits()
    {
        const std::size_t from = at_;
        while (peek() >= '0' && peek() <= '9' && !at_end())
            ++at_;
        return at_ > from;
    }

    bool hex4(std::uint32_t& value)
    {
        // The position never exceeds the size, so this unsigned subtraction cannot wrap.
        if (text_.size() - at_ < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // \uXXXX after its "\u", a surrogate pair whole, as UTF-8.
    bool code_point(std::string& out)
    {
        std::uint32_t cp = 0;
        // A low surrogate is valid only as the second half of a pair, so one coming first is
        // refused.
        if (!hex4(cp) || (cp >= 0xDC00 && cp <= 0xDFFF))
            return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

bool value(Cursor& in, JsonField& field)
{
    if (in.take('"')) {
        field.kind = JsonKind::String;
        return in.string(field.value);
    }
    if (in.peek() == 't' || in.peek() == 'f') {
        field.kind = JsonKind::Boolean;
        return in.word("true", field.value) || in.word("false", field.value);
    }
    // Anything else is tried as a number, so null, a nested object or an array fails there on its
    // first character.
    field.kind = JsonKind::Number;
    return in.number(field.value);
}

}  // namespace

int FlatJsonObject::parse(std::string_view line)
{
    count_ = 0;
    Cursor in(line);
    in.skip_space();
    if (!in.take('{'))
        return -1;
    in.skip_space();
    // An empty object is settled here, because the loop insists on a key; for the same reason a
    // comma before the closing brace fails.
    bool done = in.take('}');
    while (!done) {
        if (count_ == fields_.size())
            fields_.emplace_back();
        // The slot may still hold a field of an earlier line; key, value and kind are all
        // overwritten before it is counted.
        JsonField& field = fields_[count_];
        in.skip_space();
        if (!in.take('"') || !in.string(field.key))
            break;
        in.skip_space();
        if (!in.take(':'))
            break;
        in.skip_space();
        if (!value(in, field))
            break;
        // Counted only once key and value are both read.
        ++count_;
        in.skip_space();
        if (in.take('}'))
            done = true;
        else if (!in.take(','))
            break;
    }
    in.skip_space();
    // Both are needed: the brace was reached, and only whitespace followed it.
    if (!done || !in.at_end()) {
        count_ = 0;
        return -1;
    }
    return 0;
}

const JsonField* FlatJsonObject::find(std::string_view key) const
{
    // Slots past count_ may hold fields of earlier lines, so the search stops there. Duplicate
    // keys are all kept, and the first one wins.
    for (std::size_t i = 0; i < count_; ++i) {
        if (fields_[i].key == key)
            return &fields_[i];
    }
    return nullptr;
}

}  // namespace tovan
