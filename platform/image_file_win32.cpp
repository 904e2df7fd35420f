// The update image on Windows: opened for reading, shared with readers only,
// so that a writer can neither open it meanwhile nor hold it open already.
#include "platform/image_file.h"

#include <algorithm>
#include <windows.h>

#include "platform/windows_text.h"

namespace tovan {

const int kImageNotRegularFile = ERROR_NOT_SUPPORTED;
// CreateFileW itself fails with this code when another handle has the file open for writing, so
// open() passes it on without a test of its own.
const int kImageBeingWritten = ERROR_SHARING_VIOLATION;
const int kImageLongerThanLength = ERROR_FILE_TOO_LARGE;

struct ImageFile::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    int error = 0;
    bool truncated = false;

    // Keeps the code for last_error() and returns -1, so a failing method can end in one return.
    int fail(DWORD code)
    {
        error = static_cast<int>(code);
        return -1;
    }
};

ImageFile::ImageFile() : impl_(std::make_unique<Impl>()) {}

ImageFile::~ImageFile()
{
    close();
}

int ImageFile::open(const std::string& path)
{
    close();
    std::wstring wide;
    if (wide_from_utf8(path, wide) != 0)
        return impl_->fail(ERROR_NO_UNICODE_TRANSLATION);
    const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return impl_->fail(::GetLastError());
    // Only a file on disk: a device name such as "COM1" or "CON" is no image.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return impl_->fail(kImageNotRegularFile);
    }
    // Stored only after every check has passed, so a failed open leaves the object closed.
    impl_->handle = handle;
    return 0;
}

int ImageFile::length(std::uint64_t& bytes)
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(impl_->handle, &size))
        return impl_->fail(::GetLastError());
    bytes = static_cast<std::uint64_t>(size.QuadPart);
    return 0;
}

int ImageFile::read_exact(std::uint8_t* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        // ReadFile counts in a DWORD, so a longer request takes several rounds: 5 GiB asks for
        // 4,294,967,295 bytes first, then, if all of them came, for 1,073,741,825.
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count - done, MAXDWORD));
        DWORD n = 0;
        if (!::ReadFile(impl_->handle, buffer + done, asked, &n, nullptr))
            return impl_->fail(::GetLastError());
        // A read that succeeds with no bytes is the end of the file; no error code is recorded for
        // it.
        if (n == 0) {
            impl_->truncated = true;
            return -1;
        }
        done += n;
    }
    return 0;
}

// Reads the pieces one after another from the handle's file position: with size 4 and stride 6
// they land at offsets 0, 6 and 12, and the two bytes between stay untouched. When one fails,
// those before it are already filled.
int ImageFile::read_pieces(std::uint8_t* first, std::size_t count, std::size_t size, std::size_t stride)
{
    for (std::size_t i = 0; i < count; ++i)
        if (read_exact(first + i * stride, size) != 0)
            return -1;
    return 0;
}

// Tries one byte at the current file position, so it tells the end only after the reads have taken
// the whole length.
int ImageFile::read_end()
{
    std::uint8_t beyond = 0;
    DWORD n = 0;
    if (!::ReadFile(impl_->handle, &beyond, 1, &n, nullptr))
        return impl_->fail(::GetLastError());
    return n == 0 ? 0 : impl_->fail(kImageLongerThanLength);
}

void ImageFile::close()
{
    if (impl_->handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(impl_->handle);
        // Marks the object closed, so that a second close(), such as the destructor's, does
        // nothing.
        impl_->handle = INVALID_HANDLE_VALUE;
    }
}

bool ImageFile::truncated() const
{
    return impl_->truncated;
}

int ImageFile::last_error() const
{
    return impl_->error;
}

}  // namespace tovan
