#include "platform/port_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tovan {
namespace {

// The buffer the *_r look-ups fill, as large as the system suggests.
std::vector<char> lookup_buffer(int which)
{
    const long size = ::sysconf(which);
    return std::vector<char>(size > 0 ? static_cast<std::size_t>(size) : 16384);
}

std::string group_name(gid_t gid)
{
    std::vector<char> buffer = lookup_buffer(_SC_GETGR_R_SIZE_MAX);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_name;
    return std::to_string(gid);
}

std::string user_name(uid_t uid)
{
    std::vector<char> buffer = lookup_buffer(_SC_GETPW_R_SIZE_MAX);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    return std::to_string(uid);
}

}  // namespace

PortAccess port_access(const std::string& device_path)
{
    struct stat st {};
    if (::stat(device_path.c_str(), &st) != 0)
        return {};
    // A port is opened for reading and writing: a group that may only do one
    // of them is no help.
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP))
        return {true, group_name(st.st_gid), {}};
    return {true, {}, user_name(st.st_uid)};
}

}  // namespace tovan
