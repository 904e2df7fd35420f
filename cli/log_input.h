// A device log read for `tovan-cli log`: every line handed on, or why the
// file cannot be read said on stderr.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

#include "station/log_reader.h"

namespace tovan::cli {

// Says on `err` why a log cannot be read.
void tell_log_failure(const Failure& failure, std::FILE* err);

// 0, or -1 once the failure is written to `err`.
[[nodiscard]] int read_log_file(station::LogReader& reader, const std::string& path,
                                const std::function<void(const station::LogLine&)>& each, std::FILE* err);

}  // namespace tovan::cli
