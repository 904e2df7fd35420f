#include "platform/file_replace_win32.h"

namespace tovan {

namespace {

bool exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

DWORD replace_through_backup(const std::wstring& target, const std::wstring& replacement,
                             const std::wstring& backup)
{
    if (::ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                       nullptr, nullptr)) {
        ::DeleteFileW(backup.c_str());
        return 0;
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND && !exists(target) && !exists(backup))
        return ::MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : ::GetLastError();
    // With a backup name given, ERROR_UNABLE_TO_REMOVE_REPLACED and
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT leave both files under their own
    // names; ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 leaves the old file at the
    // backup's. Whatever the code, the files found decide what is undone.
    const DWORD restored = restore_replaced(target, backup);
    return restored != 0 ? restored : code;
}

DWORD restore_replaced(const std::wstring& target, const std::wstring& backup)
{
    if (!exists(backup))
        return 0;
    if (exists(target)) {
        ::DeleteFileW(backup.c_str());
        return 0;
    }
    return ::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : ::GetLastError();
}

}  // namespace tovan
