// The device log's chain as it is written: every record names its number in
// the log (`seq`) and the SHA-256 of the line before it (`prev`), so that a
// line changed, put in or taken out after the log's head was written down
// shows (station/log_chain.h checks it). The head is the last record's
// number and the SHA-256 of its line: what the next record chains to.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/sha256.h"

namespace tovan::station {

struct LogHead {
    std::uint64_t seq = 0;  // the last record's; 0 for a log with no record yet
    std::string sha256;     // of the last record's line, hex; 64 zeros when none; empty: no head known
};

// The head of a log with no record: the first record chains to 64 zeros.
LogHead empty_log_head();

// The SHA-256 of a line's bytes, without its line end: what the next record
// names as `prev`; line_sha256() in lower-case hex.
Sha256Digest line_hash(std::string_view line);
std::string line_sha256(std::string_view line);

// The `seq` that a chained record's line ends with: its JSON keys `"seq"`
// and `"prev"`, last, or its CSV columns `seq` and `prev`, last. False for a
// line that carries none (an older version's record, a torn line).
bool chained_seq(std::string_view line, bool csv, std::uint64_t& seq);

}  // namespace tovan::station
