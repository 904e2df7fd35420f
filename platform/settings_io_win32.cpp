// The settings file on Windows: text in the system code page, as the
// platform's private-profile functions keep it, so that a file written by an
// earlier Windows version (Shift_JIS paths on Japanese systems) reads the
// same. Replaced through a temporary file in the same folder.
#include "platform/settings_io.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <windows.h>

#include "platform/file_replace_win32.h"
#include "platform/windows_text.h"

namespace tovan::settings_io {

const char kLineEnd[] = "\r\n";
const int kNoSettingsFile = ERROR_INVALID_FUNCTION;

namespace {

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    void reset(HANDLE h)
    {
        close();
        h_ = h;
    }
    bool close()
    {
        const bool ok = !valid() || ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

bool write_all(HANDLE h, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 20));
        DWORD n = 0;
        if (!::WriteFile(h, data.data() + done, asked, &n, nullptr))
            return false;
        if (n == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += n;
    }
    return true;
}

// A file on disk (a device name such as "NUL" or "COM1" is none) of at most
// kMaxSettingsBytes.
bool is_settings_file(HANDLE file)
{
    LARGE_INTEGER size{};
    return ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size) &&
           static_cast<std::uint64_t>(size.QuadPart) <= kMaxSettingsBytes;
}

// Whether the file at `target` may be replaced: 0 when it is a settings file
// the user may write, or when there is none yet; else the error code, or
// kNoSettingsFile for what is no settings file. Opening it for
// writing asks the system, which refuses a file with the read-only attribute
// as the platform's profile functions do, and one the user's rights do not
// let them write even where the folder would let the file be replaced.
DWORD check_target(const std::wstring& target)
{
    Handle file(::CreateFileW(target.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD code = ::GetLastError();
        return code == ERROR_FILE_NOT_FOUND ? 0 : code;
    }
    return is_settings_file(file.get()) ? 0 : static_cast<DWORD>(kNoSettingsFile);
}

}  // namespace

ReadResult read_file(const std::string& path, std::string& out)
{
    out.clear();
    std::wstring wide;
    if (wide_from_utf8(path, wide) != 0)
        return ReadResult::Error;
    Handle file(::CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD code = ::GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                            : ReadResult::Error;
    }
    if (!is_settings_file(file.get()))
        return ReadResult::Error;
    // A file that grows past the limit while it is read is no settings file
    // either.
    char buf[4096];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buf, sizeof buf, &n, nullptr) || out.size() + n > kMaxSettingsBytes) {
            out.clear();
            return ReadResult::Error;
        }
        if (n == 0)
            return ReadResult::Ok;
        out.append(buf, n);
    }
}

int replace_file(const std::string& path, const std::string& data, int& error)
{
    static std::atomic<unsigned> counter{0};

    error = 0;
    std::wstring target;
    if (wide_from_utf8(path, target) != 0) {
        error = ERROR_NO_UNICODE_TRANSLATION;
        return -1;
    }
    if (const DWORD code = check_target(target)) {
        error = static_cast<int>(code);
        return -1;
    }
    const std::size_t sep = target.find_last_of(L"\\/");
    const std::wstring folder = sep == std::wstring::npos ? std::wstring() : target.substr(0, sep + 1);

    std::wstring tmp;
    Handle file(INVALID_HANDLE_VALUE);
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        tmp = folder + L".tovan-settings." + std::to_wstring(::GetCurrentProcessId()) + L"." +
              std::to_wstring(counter.fetch_add(1));
        file.reset(::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (!file.valid()) {
        error = static_cast<int>(::GetLastError());
        return -1;
    }

    DWORD code = write_all(file.get(), data) && ::FlushFileBuffers(file.get()) ? 0 : ::GetLastError();
    if (!file.close() && code == 0)
        code = ::GetLastError();
    if (code == 0)
        code = replace_through_backup(target, tmp, tmp + L".old");
    if (code != 0) {
        ::DeleteFileW(tmp.c_str());
        error = static_cast<int>(code);
        return -1;
    }
    return 0;
}

int to_file_text(const std::string& utf8, std::string& out)
{
    return code_page_from_utf8(CP_ACP, utf8, out);
}

std::string from_file_text(const std::string& bytes)
{
    return utf8_from_code_page(CP_ACP, bytes);
}

}  // namespace tovan::settings_io
