// `tovan-cli log summary FILE... [--json] [--html OUT]`: the devices of one
// or more device logs counted per image, per port and per hour, with the
// yield, the devices per hour and the failures, largest first; a start with
// no end counts as an unknown outcome. A text table, one JSON object, or a
// page of its own with charts.
#pragma once
#include <cstdio>
#include <string>
#include <vector>


namespace tovan::cli {

// kExitCompleted, kExitLog when a log cannot be read or the page written.
[[nodiscard]] int run_log_summary(const std::vector<std::string>& logs, bool json, const std::string& html,
                                  std::FILE* out, std::FILE* err);

}  // namespace tovan::cli
