/*
 * Checks a device log in a single pass: each line read goes both to the chain check and to the
 * pairing of starts with ends. Their results are collected once the whole file has been read, then
 * written as plain text or as one JSON object. Both forms take the wording of the break and the
 * verdict from the same functions. The exit code follows the chain report alone; a device whose
 * outcome is unknown is listed but does not change it.
 */
#include "cli/log_verify_command.h"

#include "cli/log_input.h"
#include "platform/console.h"
#include "res/log_texts.h"
#include "station/exit_codes.h"
#include "station/log_chain.h"
#include "station/log_pairing.h"
#include "text/json_line.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::cli {

using namespace station;
namespace {

// These words are the values of "kind" in the JSON output, so programs that read it depend on
// them. The switch has no default, which lets a compiler warn when a new kind is not handled; the
// last return serves a value outside the enumeration.
const char* kind_name(BreakKind kind)
{
    switch (kind) {
    case BreakKind::Changed: return "changed";
    case BreakKind::Removed: return "removed";
    case BreakKind::Inserted: return "inserted";
    case BreakKind::Moved: return "moved";
    }
    return "";
}

// The empty name for NotAsked does not reach the output, because write_json leaves the head's keys
// out in that case.
const char* head_name(HeadPlace place)
{
    switch (place) {
    case HeadPlace::NotAsked: return "";
    case HeadPlace::Last: return "last";
    case HeadPlace::Earlier: return "earlier";
    case HeadPlace::Missing: return "missing";
    }
    return "";
}

std::string seq_note(std::uint64_t seq)
{
    // A sequence number of 0 stands for none, and the note is then empty, so the messages it is
    // put into read on without it.
    return seq ? fill_text(text::kVerifySeq, {std::to_string(seq)}) : std::string();
}

std::string break_text(const ChainBreak& b)
{
    const std::string line = std::to_string(b.line), seq = seq_note(b.seq);
    switch (b.kind) {
    case BreakKind::Changed: return fill_text(text::kVerifyChanged, {line, seq});
    // The missing records run from the expected number to the one before the number found: with 5
    // expected and 8 found, 5 to 7 are named. The subtraction is unsigned, so this kind of break
    // needs a `seq` of at least 1.
    case BreakKind::Removed:
        return fill_text(text::kVerifyRemoved, {line, seq, std::to_string(b.expected_seq), std::to_string(b.seq - 1)});
    case BreakKind::Inserted: return fill_text(text::kVerifyInserted, {line, seq});
    // The part on where the line does chain to is added when `chains_to` is not 0; otherwise an
    // empty string takes its place.
    case BreakKind::Moved:
        return fill_text(text::kVerifyMoved,
                         {line, seq, std::to_string(b.expected_seq),
                          b.chains_to ? fill_text(text::kVerifyMovedChainsTo, {std::to_string(b.chains_to)}) : ""});
    }
    return {};
}

std::string verdict_text(const ChainReport& report)
{
    // The order of the tests decides: a broken report is called broken whether or not it is
    // chained, and an unchained one is told apart before the head is looked at. The stronger
    // wording, with the head, is kept for a head found at the last line.
    if (!report.intact())
        return text::kVerifyBroken;
    if (!report.chained)
        return text::kVerifyNotChained;
    return report.head == HeadPlace::Last ? text::kVerifyIntactHead : text::kVerifyIntact;
}

void write_plain(const std::string& log, const ChainReport& report, const std::vector<OpenStart>& unended,
                 std::FILE* out)
{
    std::string text = fill_text(text::kVerifyRead, {outside_text(log), std::to_string(report.lines),
                                                     std::to_string(report.records), std::to_string(report.last_seq),
                                                     sha256_hex(report.last_hash)}) +
                       "\n";
    // The findings in the order of their lines: torn lines stand before the
    // first break, which is the last line judged.
    for (std::uint64_t line : report.torn)
        text += fill_text(text::kVerifyTorn, {std::to_string(line)}) + "\n";
    if (report.first_break)
        text += break_text(*report.first_break) + "\n";
    if (report.head == HeadPlace::Missing)
        text += std::string(text::kVerifyHeadMissing) + "\n";
    if (report.head == HeadPlace::Earlier)
        text += fill_text(text::kVerifyHeadEarlier,
                          {std::to_string(report.head_line), std::to_string(report.lines - report.head_line)}) +
                "\n";
    for (const OpenStart& start : unended)
        text += fill_text(text::kVerifyUnknown, {std::to_string(start.line), std::to_string(start.seq),
                                                 outside_text(start.port), start.start}) +
                "\n";
    text += verdict_text(report) + "\n";
    write_text(out, text);
}

void write_json(const std::string& log, const ChainReport& report, const std::vector<OpenStart>& unended, int exit,
                std::FILE* out)
{
    // Without a break this is the bare JSON word null, joined through add_json below, so the
    // "break" key is present either way and a reader can test its value.
    const std::string first_break =
        report.first_break ? JsonLine()
                                 .add("kind", kind_name(report.first_break->kind))
                                 .add("line", report.first_break->line)
                                 .add("seq", report.first_break->seq)
                                 .add("expected_seq", report.first_break->expected_seq)
                                 .add("chains_to", report.first_break->chains_to)
                                 .add("message", break_text(*report.first_break))
                                 .text()
                           : "null";
    const std::string torn = json_array(report.torn, [](std::uint64_t line) { return std::to_string(line); });
    const std::string unknown = json_array(unended, [](const OpenStart& s) {
        return JsonLine()
            .add("line", s.line)
            .add("seq", s.seq)
            .add("port", s.port)
            .add("start", s.start)
            .add("image", s.image)
            .add("sha256", s.sha256)
            .text();
    });
    JsonLine line;
    line.add("log", log)
        .add("exit", exit)
        .add("intact", report.intact())
        .add("chained", report.chained)
        .add("lines", report.lines)
        .add("records", report.records)
        .add("last_seq", report.last_seq)
        .add("last_sha256", sha256_hex(report.last_hash))
        .add_json("break", first_break)
        .add_json("torn", torn);
    // The head's two keys are left out when no head was asked for, so their absence differs from a
    // head that was looked for and is "missing". This condition is why the object is built in
    // steps and not in one expression.
    if (report.head != HeadPlace::NotAsked)
        line.add("head", head_name(report.head)).add("head_line", report.head_line);
    line.add_json("outcome_unknown", unknown).add("message", verdict_text(report));
    write_text(out, line.text() + "\n");
}

}  // namespace

int run_log_verify(const std::string& log, const std::optional<Sha256Digest>& head, bool json, std::FILE* out,
                   std::FILE* err)
{
    ChainCheck chain(head);
    StartPairing pairing;
    LogReader reader;
    // Both checks are fed here in the order the reader hands the lines over, so neither needs a
    // second read of the file.
    const auto each = [&](const LogLine& line) {
        chain.add(line);
        pairing.add(line);
    };
    // A failed read returns before finish(), so no verdict is given on the part that was read.
    if (read_log_file(reader, log, each, err) != 0)
        return kExitLog;
    // Not const, because `chained` may still be raised below. That has to happen before the report
    // is written: an intact CSV log with a header and no records would otherwise get the "not
    // chained" verdict.
    ChainReport report = chain.finish();
    // A CSV header that names the chain's columns makes the log chained
    // however few records it has.
    report.chained = report.chained || reader.csv_chained();
    const std::vector<OpenStart> unended = pairing.unended();
    // An intact report gives kExitCompleted even when `unended` has entries or the log is not
    // chained; those show in the output alone.
    const int exit = report.intact() ? kExitCompleted : kExitLogBroken;
    if (json)
        write_json(log, report, unended, exit, out);
    else
        write_plain(log, report, unended, out);
    return exit;
}

}  // namespace tovan::cli
