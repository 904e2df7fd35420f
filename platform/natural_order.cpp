/*
 * Walks two strings in step, ordering digit runs by length and then digits, and other characters
 * one by one.
 */
#include "platform/natural_order.h"

#include <cctype>

namespace tovan {
namespace {

bool is_digit(char c)
{
    // A plain char may be negative, which isdigit does not accept.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool natural_less(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && is_digit(a[ie])) ++ie;
            while (je < b.size() && is_digit(b[je])) ++je;
            const std::string na = a.substr(i, ie - i), nb = b.substr(j, je - j);
            // The shorter run goes first, so "2" precedes "10"; nothing is converted to an
            // integer, so long runs cannot overflow.
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // At least one string is used up here; equal strings give false, as sorting requires.
    return a.size() - i < b.size() - j;
}

}  // namespace tovan
