#include "platform/append_file.h"

namespace tovan {

int AppendFile::append(const std::string& text)
{
    std::uint64_t before = 0;
    if (regular() && length(before) != 0)
        return -1;
    if (write_whole(text) == 0)
        return 0;
    // Under the lock no other program appends: what is past `before` is ours.
    // The reason of the failed write is what the caller is told; a cut that
    // fails too leaves a torn record, which the next open closes.
    if (regular())
        cut_back(before);
    return -1;
}

}  // namespace tovan
