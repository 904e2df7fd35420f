// Private-profile settings: an INI file read and written at once on every
// call, keeping every other line of the file as it was.
#pragma once
#include <string>

namespace tovan {

inline constexpr char kSettingsSection[] = "T7WAssist";

class SettingsFile {
public:
    explicit SettingsFile(std::string path);

    // The key's text, or `fallback` when the file, section or key is absent.
    // Anything but a regular file of at most 1 MiB counts as absent, and is
    // never waited on.
    std::string get_string(const std::string& section, const std::string& key,
                           const std::string& fallback = {}) const;
    // The key's value as a decimal integer, or `fallback` when absent.
    int get_int(const std::string& section, const std::string& key, int fallback) const;
    // Writes the key at once. 0, or -1 when the file cannot be written (a
    // read-only file, one the user may not write, one that is no regular
    // file or is over 1 MiB: each left as it is) or the value holds a line
    // break (which would inject lines into the file).
    [[nodiscard]] int write_string(const std::string& section, const std::string& key, const std::string& value);
    [[nodiscard]] int write_int(const std::string& section, const std::string& key, int value);
    // Why the last write failed: the platform's error code when the file
    // could not be written, 0 when the value was refused.
    int last_error() const { return last_error_; }

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int last_error_ = 0;
};

}  // namespace tovan
