// Port claims on Windows: a named mutex per device, owned by the thread that
// claims it; the system hands it on as abandoned when its process ends
// without letting go. The holder's record is a named file mapping beside it,
// which goes with the last handle to it.
#include "platform/port_claim.h"

#include <windows.h>

#include <cstring>

#include "platform/port_presence.h"
#include "platform/windows_text.h"

namespace tovan {
namespace {

constexpr DWORD kRecordSize = 512;

std::wstring record_name(const std::wstring& claim) { return claim + L"-holder"; }

// Another station's record of itself; none while it is still writing it.
PortHolder holder_of(const std::wstring& claim)
{
    const HANDLE mapping = ::OpenFileMappingW(FILE_MAP_READ, FALSE, record_name(claim).c_str());
    if (!mapping)
        return {};
    PortHolder holder;
    if (const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kRecordSize)) {
        const char* text = static_cast<const char*>(view);
        holder = claimant_of(std::string(text, ::strnlen(text, kRecordSize)));
        ::UnmapViewOfFile(view);
    }
    ::CloseHandle(mapping);
    return holder;
}

// This program's record, kept while the claim is; null when it cannot be made.
HANDLE record_self(const std::wstring& claim)
{
    const HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kRecordSize,
                                                record_name(claim).c_str());
    if (!mapping)
        return nullptr;
    if (void* view = ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kRecordSize)) {
        const std::string record = claimant_record(static_cast<int>(::GetCurrentProcessId()));
        std::memset(view, 0, kRecordSize);
        std::memcpy(view, record.data(), record.size() < kRecordSize ? record.size() : kRecordSize - 1);
        ::UnmapViewOfFile(view);
    }
    return mapping;
}

}  // namespace

struct PortClaim::Impl {
    HANDLE mutex = nullptr;
    HANDLE record = nullptr;
};

PortClaim::PortClaim() : impl_(std::make_unique<Impl>()) {}

PortClaim::~PortClaim()
{
    if (impl_->record)
        ::CloseHandle(impl_->record);
    if (impl_->mutex) {
        ::ReleaseMutex(impl_->mutex);
        ::CloseHandle(impl_->mutex);
    }
}

int PortClaim::claim(const std::string& device_path, Failure& failure)
{
    const std::wstring name = L"Local\\" + wide_from_utf8(claim_name(device_key(device_path)));
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex) {
        failure = failure_of(static_cast<int>(::GetLastError()));
        return -1;
    }
    const DWORD waited = ::WaitForSingleObject(mutex, 0);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        // A wait that timed out sets no error code.
        failure = waited == WAIT_TIMEOUT ? claim_held(0, holder_of(name))
                                         : failure_of(static_cast<int>(::GetLastError()));
        ::CloseHandle(mutex);
        return -1;
    }
    impl_->mutex = mutex;
    impl_->record = record_self(name);
    return 0;
}

}  // namespace tovan
