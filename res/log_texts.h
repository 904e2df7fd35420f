// The texts of `tovan-cli log verify` and `tovan-cli log summary`, in UTF-8.
// "{}" marks where a value goes, in order.
#pragma once

namespace tovan::text {

// Reading a log.
inline constexpr char kLogReadFailed[] = "tovan-cli: the log {} cannot be read: {} (error {})";
inline constexpr char kLogNotALog[] = "tovan-cli: {} is no device log: its first line is no CSV header of ours";
// A SHA-256 has 256 bits, which at 4 bits a hex digit makes 64 digits. This text and the three
// after it carry no program name in front, unlike the two above.
inline constexpr char kLogBadHead[] =
    "'{}' is no head: give the 64 hex digits of the SHA-256 that send or station printed";
inline constexpr char kLogNoFile[] = "no log given";
inline constexpr char kLogTwoFiles[] = "log verify takes one log";
inline constexpr char kLogUnknownCommand[] = "unknown log command '{}' (verify or summary)";

// log verify: what was read, the findings, the verdict.
inline constexpr char kVerifyRead[] = "{}: {} line(s), {} record(s); head now: seq {}, sha256 {}";
// Takes a line number only: a line that reads as no record has no seq to name.
inline constexpr char kVerifyTorn[] =
    "line {}: torn: reads as no record (a write cut short by a crash or a power cut); the chain holds across it";
inline constexpr char kVerifyChanged[] =
    "line {}{}: changed: the record after it does not chain to its bytes, and the seqs run on";
inline constexpr char kVerifyRemoved[] = "line {}{}: records removed before it: seq {} to {} are missing";
inline constexpr char kVerifyInserted[] =
    "line {}{}: inserted: the record after it chains to the line before it";
inline constexpr char kVerifyMoved[] = "line {}{}: moved: out of order, where seq {} belongs{}";
inline constexpr char kVerifyMovedChainsTo[] = "; it chains to line {}";
inline constexpr char kVerifySeq[] = " (seq {})";
// The last record has none after it to vouch for its bytes, and a log cut at its end still chains.
// Only a head noted elsewhere shows either.
inline constexpr char kVerifyHeadMissing[] =
    "the log does not end in the head given: records were cut from its end, or its last record was changed";
inline constexpr char kVerifyHeadEarlier[] =
    "the head is line {}, not the last: {} line(s) follow it, added after the head was taken down";
inline constexpr char kVerifyUnknown[] =
    "line {} (seq {}): {} started {}: outcome unknown (power cut or kill): the device may hold the new image, a "
    "part of it or the old one; check it, then send again";
inline constexpr char kVerifyIntact[] = "intact: every line reads as a record and every link holds";
inline constexpr char kVerifyIntactHead[] =
    "intact: every line reads as a record, every link holds, and the log ends in the head";
// The 10 also stands in kCliUsage's list of exit statuses: the two have to agree.
inline constexpr char kVerifyBroken[] = "NOT INTACT: the log was changed, or a write was cut short (exit 10)";
inline constexpr char kVerifyNotChained[] =
    "not chained: no record carries seq and prev (a log of an older version): its lines cannot be checked";

// log summary.
inline constexpr char kSummaryByImage[] = "by image";
inline constexpr char kSummaryByPort[] = "by port";
inline constexpr char kSummaryByHour[] = "by hour (UTC)";
inline constexpr char kSummaryTotal[] = "all";
// The columns of each table row after its name, in order.
inline constexpr const char* kSummaryColumns[] = {"completed", "failed", "interrupted", "unknown", "yield",
                                                  "devices/hour"};
inline constexpr char kSummaryFailures[] = "failures by outcome and device message";
inline constexpr char kSummaryNoFailures[] = "no failures";
inline constexpr char kSummaryHtmlFailed[] = "tovan-cli: the page {} cannot be written: {} (error {})";
inline constexpr char kSummaryTitle[] = "Device log summary";
inline constexpr char kSummaryYieldChart[] = "Yield per hour (UTC)";
// kSummaryFailures again with a capital letter: a change of wording concerns both.
inline constexpr char kSummaryFailureChart[] = "Failures by outcome and device message";
inline constexpr char kSummaryFiles[] = "Logs: {}";

}  // namespace tovan::text
