// What a person sees on a terminal: the bytes a program wrote to a
// pseudo-terminal, played onto rows of text. Knows what the live view writes
// (text, carriage return, line feed, ESC [ n F, ESC [ n E, ESC [ J,
// ESC [ 2 K); anything else is kept in `unknown` for the test to report.
#pragma once
#include <string>
#include <vector>

namespace tovan::test {

class TerminalScreen {
public:
    void feed(const std::string& bytes)
    {
        for (const char c : bytes)
            take(c);
    }
    // Every row from the top down to the last one written.
    const std::vector<std::string>& rows() const { return rows_; }
    // Every row as it stood when its line feed came, in order: each state a
    // redrawn line went through, however briefly it was on the screen.
    const std::vector<std::string>& drawn() const { return drawn_; }
    // The bottom `n` rows above the cursor's row (which the next line starts).
    std::vector<std::string> bottom(std::size_t n) const
    {
        const std::size_t end = row_ < rows_.size() ? row_ : rows_.size();
        return {rows_.begin() + static_cast<long>(end > n ? end - n : 0), rows_.begin() + static_cast<long>(end)};
    }
    std::string unknown;

private:
    void take(char c)
    {
        if (!escape_.empty()) {
            escape_ += c;
            if (escape_.size() == 2 && c != '[')
                unknown += escape_, escape_.clear();
            else if (escape_.size() > 2 && (c < '0' || c > '9'))
                control(c);
            return;
        }
        if (c == '\x1b')
            escape_ = c;
        else if (c == '\r')
            column_ = 0;
        else if (c == '\n') {
            drawn_.push_back(row_ < rows_.size() ? rows_[row_] : std::string());
            ++row_;
        } else
            put(c);
    }
    void control(char final)
    {
        const std::string digits = escape_.substr(2, escape_.size() - 3);
        const std::size_t n = digits.empty() ? 1 : std::stoul(digits);
        if (final == 'F') {  // up n rows, to the first column
            row_ = row_ > n ? row_ - n : 0;
            column_ = 0;
        } else if (final == 'E') {  // down n rows, to the first column
            row_ += n;
            column_ = 0;
        } else if (final == 'K' && digits == "2") {  // clear the row
            if (row_ < rows_.size())
                rows_[row_].clear();
        } else if (final == 'J' && digits.empty()) {  // clear to the end of the screen
            if (row_ < rows_.size()) {
                rows_[row_].resize(std::min(column_, rows_[row_].size()));
                rows_.resize(row_ + 1);
            }
        } else {
            unknown += escape_;
        }
        escape_.clear();
    }
    void put(char c)
    {
        if (rows_.size() <= row_)
            rows_.resize(row_ + 1);
        std::string& row = rows_[row_];
        if (row.size() < column_)
            row.resize(column_, ' ');
        if (column_ < row.size())
            row[column_] = c;
        else
            row += c;
        ++column_;
    }

    std::vector<std::string> rows_, drawn_;
    std::size_t row_ = 0, column_ = 0;
    std::string escape_;
};

}  // namespace tovan::test
