// A folder of its own for a fuzz target's files, made once and removed when
// the target exits normally. It is made in TMPDIR when that is set, else in
// memory (/dev/shm) where that exists, since the settings writer syncs every
// file it replaces.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tovan::fuzz {

class ScratchDir {
public:
    ScratchDir()
    {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = tmp && *tmp                        ? tmp
                                 : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                   : "/tmp";
        std::string pattern = base + "/tovan-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        else
            std::abort();  // nothing can run without it
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The target's one scratch folder.
inline const ScratchDir& scratch()
{
    static ScratchDir dir;
    return dir;
}

}  // namespace tovan::fuzz
