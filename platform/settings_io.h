// The settings file on disk, per platform: its bytes, and the text encoding
// they are in. The settings code itself works on the file's own bytes.
#pragma once
#include <cstdint>
#include <string>

namespace tovan::settings_io {

// The line ending of a file that has none yet: the platform's own.
extern const char kLineEnd[];

// A longer file is no settings file: it is neither read nor replaced.
inline constexpr std::uint64_t kMaxSettingsBytes = 1 << 20;

// The error code of a file that is there but is no settings file, or could
// not be read as one.
extern const int kNoSettingsFile;

enum class ReadResult { Ok, Missing, Error };

// Error, without waiting, for anything but a regular file of at most
// kMaxSettingsBytes (a FIFO, a device, a folder), as for one that cannot be
// read.
[[nodiscard]] ReadResult read_file(const std::string& path, std::string& bytes);

// Replaces the file (the target of a link, where the platform has them) with
// `bytes`, so that readers and crashes only ever see the old or the new file,
// keeping the old file's permissions. 0, or -1 with the platform's error code
// in `error`, leaving the file as it was: also when it is one the user may not
// write, or no settings file as read_file tells them.
[[nodiscard]] int replace_file(const std::string& path, const std::string& bytes, int& error);

// The program's UTF-8 text as the file holds it; -1 when the file's encoding
// cannot hold it exactly.
[[nodiscard]] int to_file_text(const std::string& utf8, std::string& out);
// The file's text as UTF-8.
std::string from_file_text(const std::string& bytes);

}  // namespace tovan::settings_io
