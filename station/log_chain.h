// The check of a device log's chain: each record carries its number in the
// log (`seq`) and the SHA-256 of the line before it (`prev`; 64 zeros for a
// log's first line), so a record changed, removed, inserted or moved breaks
// a link. Fed the log's lines in order, it names the first line where the
// chain breaks and how, every line that reads as no record although the
// chain holds across it (a write cut short: the writer chains the next
// record to it as it stands), and, given the head taken down when the log
// was written (its last line's SHA-256), whether the log still ends there.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "station/log_reader.h"
#include "transfer/sha256.h"

namespace tovan::station {

enum class BreakKind {
    Changed,   // a record's bytes differ from what its successor chained to
    Removed,   // records missing: a gap in the seqs
    Inserted,  // a line whose successor chains around it
    Moved,     // records out of order
};

struct ChainBreak {
    BreakKind kind = BreakKind::Changed;
    std::uint64_t line = 0;          // the line named: changed, inserted, or the first after the gap or out of order
    std::uint64_t seq = 0;           // its seq, 0 when it has none
    std::uint64_t expected_seq = 0;  // Removed, Moved: the seq the line should have had
    std::uint64_t chains_to = 0;     // Moved: the line its prev names, 0 when no line of the log
};

enum class HeadPlace {
    NotAsked,
    Last,     // the log ends in the head
    Earlier,  // the head is an earlier line: records follow it
    Missing,  // no line is the head: records were cut from the end, or the last one changed
};

struct ChainReport {
    std::uint64_t lines = 0;    // record lines (a CSV header is none)
    std::uint64_t records = 0;  // of them, those that read as records
    bool chained = false;       // some record carries seq and prev
    std::optional<ChainBreak> first_break;
    std::vector<std::uint64_t> torn;  // lines that read as no record, the chain holding across them
    HeadPlace head = HeadPlace::NotAsked;
    std::uint64_t head_line = 0;  // Earlier: where the head is
    // The log's head now: its last record's seq (0 when unchained) and its last line's SHA-256.
    std::uint64_t last_seq = 0;
    Sha256Digest last_hash{};

    bool intact() const
    {
        return !first_break && torn.empty() && (head == HeadPlace::NotAsked || head == HeadPlace::Last);
    }
};

class ChainCheck {
public:
    explicit ChainCheck(std::optional<Sha256Digest> head = std::nullopt) : head_(head) {}

    void add(const LogLine& line);
    // Once every line is added.
    ChainReport finish();

private:
    struct Link {
        std::uint64_t number = 0;
        Sha256Digest hash{};
        bool record = false;
        bool chained = false;
        std::uint64_t seq = 0;
        Sha256Digest prev{};
        // What this line should chain to and be numbered (seq when the line
        // before it has one, else either count of lines before it, + 1).
        Sha256Digest expected_prev{};
        std::uint64_t expected_seq = 0, expected_seq_alt = 0;
    };
    // What is known of the first mismatch, judged once the log is read.
    struct Mismatch {
        Link at;
        bool link_holds = false;
        bool successor_chains_around = false;
        bool successor_breaks = false;
        std::optional<Link> before;         // the line before it
        bool chains_around_before = false;  // its prev is what the line before it should have chained to
        std::uint64_t later_match = 0;      // a later line that its prev names
    };

    // Judges `current_` now that its successor (or none) is known.
    void judge(const Link* successor);
    static ChainBreak named_break(const Mismatch& m);

    std::optional<Sha256Digest> head_;
    ChainReport report_;
    std::optional<Link> before_, current_;
    std::optional<Mismatch> mismatch_;
};

}  // namespace tovan::station
