// `tovan-cli log verify FILE [--head HEX] [--json]`: checks a device log's
// chain and says where it first breaks and how, which lines are torn, and
// which devices' outcome is unknown (a start with no end).
#pragma once
#include <cstdio>
#include <optional>
#include <string>

#include "transfer/sha256.h"

namespace tovan::cli {

// kExitCompleted when the log is intact (or not chained), kExitLogBroken
// when not, kExitLog when it cannot be read.
[[nodiscard]] int run_log_verify(const std::string& log, const std::optional<Sha256Digest>& head, bool json,
                                 std::FILE* out, std::FILE* err);

}  // namespace tovan::cli
