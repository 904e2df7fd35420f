// Putting a finished temporary file in the place of another on Windows, so
// that the file at the target's name is always the old one or the new one.
#pragma once
#include <string>
#include <windows.h>

namespace tovan {

// Replaces `target` with `replacement` (in the same folder), keeping the
// target's attributes and security settings; the old file passes through
// `backup` and is deleted once the new one is in place. A missing target is
// created. 0, or the Win32 error code with the old target back under its own
// name and `replacement` still there for the caller to delete.
DWORD replace_through_backup(const std::wstring& target, const std::wstring& replacement,
                             const std::wstring& backup);

// After a replace that failed: when the target's name is free and the old
// file is at `backup` (ReplaceFileW's ERROR_UNABLE_TO_MOVE_REPLACEMENT_2), it
// is moved back; when the target is in place, a leftover backup is deleted.
// 0, or the Win32 error code of the move back.
DWORD restore_replaced(const std::wstring& target, const std::wstring& backup);

}  // namespace tovan
