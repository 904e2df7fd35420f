/*
 * Counts the devices of several logs with one builder and renders the finished summary as a text
 * table, a JSON object or an HTML page. All three forms are drawn from the same LogSummary, so
 * their figures agree. The page is an extra: once it is written, the text or JSON still goes to
 * `out`. A log that cannot be read, or a page that cannot be written, ends the command before
 * anything reaches `out`.
 */
#include "cli/log_summary_command.h"

#include <algorithm>

#include "cli/display_width.h"
#include "cli/log_input.h"
#include "cli/summary_page.h"
#include "station/log_summary.h"
#include "platform/console.h"
#include "platform/system_error.h"
#include "platform/whole_file.h"
#include "res/log_texts.h"
#include "station/exit_codes.h"
#include "text/json_line.h"
#include "text/number_text.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::cli {

using namespace station;
namespace {

constexpr unsigned kNameWidth = 24;  // a longer name gets a line of its own
constexpr unsigned kFigureWidth = 6;  // "100.0%"


// Measures by display width and not by bytes, so names outside ASCII still line up. Text wider
// than `width` comes back uncut; the test also keeps the unsigned subtraction from wrapping.
// "97.5%" set right in 6 columns gets one blank in front.
std::string padded(const std::string& text, unsigned width, bool right)
{
    const unsigned shown = display_width(text);
    const std::string pad(shown < width ? width - shown : 0, ' ');
    return right ? pad + text : text + pad;
}

std::string table_row(const std::string& name, const std::vector<std::string>& cells)
{
    const std::string shown = outside_text(name);
    // After a name of more than 24 columns the line starts again with 2 + 24 blanks, the same
    // offset a padded name takes, so the figures stay under their headings.
    std::string line = display_width(shown) > kNameWidth ? "  " + shown + "\n  " + std::string(kNameWidth, ' ')
                                                         : "  " + padded(shown, kNameWidth, false);
    // A column is as wide as its heading, but at least kFigureWidth. The heading is looked up by
    // the cell's index, so a row must not have more cells than kSummaryColumns has entries, and
    // they must come in the same order.
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += "  " + padded(cells[i], std::max(kFigureWidth, display_width(text::kSummaryColumns[i])), true);
    return line + "\n";
}

std::string table(const char* title, const std::vector<TallyRow>& rows, bool images)
{
    // The headings go through table_row as a row with an empty name, which gives them the same
    // widths and alignment as the figures below.
    const std::vector<std::string> columns(std::begin(text::kSummaryColumns), std::end(text::kSummaryColumns));
    std::string text = std::string(title) + "\n" + table_row("", columns);
    // An image by its name and the start of its SHA-256.
    for (const TallyRow& row : rows)
        text += table_row(images ? row.label + " " + row.key.substr(0, 12) : row.label, summary_figures(row));
    return text;
}

std::string plain_text(const LogSummary& s)
{
    // The local `text` does not hide the namespace of that name: before `::` the compiler looks
    // for namespaces and types and passes over variables.
    std::string text = table(text::kSummaryTotal, {s.total}, false) + "\n";
    text += table(text::kSummaryByImage, s.images, true) + "\n";
    text += table(text::kSummaryByPort, s.ports, false) + "\n";
    text += table(text::kSummaryByHour, s.hours, false) + "\n";
    text += std::string(text::kSummaryFailures) + "\n";
    if (s.failures.empty())
        text += std::string("  ") + text::kSummaryNoFailures + "\n";
    // The width is taken from the first failure, which relies on the rows coming largest count
    // first. With counts 120 and 7 it is 3, and the 7 gets two blanks in front. The 1 for an empty
    // list is a mere filler, as the loop below then does not run.
    const unsigned count_width =
        s.failures.empty() ? 1 : static_cast<unsigned>(std::to_string(s.failures.front().count).size());
    for (const FailureRow& f : s.failures) {
        text += "  " + padded(std::to_string(f.count), count_width, true) + "  " + outside_text(f.outcome);
        if (!f.message.empty())
            text += "  " + outside_text(f.message);
        text += "\n";
    }
    return text;
}

// Shared by the total and the image, port and hour rows, so a key changed here changes in all four
// places. The row's key goes out whole, where the text table shows the first 12 characters of an
// image's.
std::string row_json(const TallyRow& row)
{
    return JsonLine()
        .add("key", row.key)
        .add("label", row.label)
        .add("completed", row.completed)
        .add("failed", row.failed)
        .add("interrupted", row.interrupted)
        .add("outcome_unknown", row.unknown)
        .add("yield", row.yield())
        .add("judged", row.judged())
        .add("devices_per_hour", row.per_hour())
        .text();
}

std::string json_text(const std::vector<std::string>& logs, const LogSummary& s)
{
    // Nested objects and arrays are turned into JSON text first and joined with add_json, which
    // takes text that is already JSON; log names are therefore quoted with json_string beforehand.
    return JsonLine()
               .add_json("logs", json_array(logs, [](const std::string& log) { return json_string(log); }))
               .add_json("total", row_json(s.total))
               .add_json("images", json_array(s.images, row_json))
               .add_json("ports", json_array(s.ports, row_json))
               .add_json("hours", json_array(s.hours, row_json))
               .add_json("failures", json_array(s.failures,
                                                [](const FailureRow& f) {
                                                    return JsonLine()
                                                        .add("outcome", f.outcome)
                                                        .add("message", f.message)
                                                        .add("count", f.count)
                                                        .text();
                                                }))
               .text() +
           "\n";
}

// The summary of `logs`, each read in turn. 0, or -1 once a log that
// cannot be read is named on `err`.
int summarize_logs(const std::vector<std::string>& logs, LogSummary& summary, std::FILE* err)
{
    // One builder takes in all the logs, so their counts run together. `summary` is assigned after
    // the last log was read, and a failure leaves it as the caller passed it.
    SummaryBuilder builder;
    for (const std::string& log : logs) {
        Failure failure;
        if (builder.add_log(log, failure) != 0) {
            tell_log_failure(failure, err);
            return -1;
        }
    }
    summary = builder.finish();
    return 0;
}

}  // namespace

int run_log_summary(const std::vector<std::string>& logs, bool json, const std::string& html, std::FILE* out,
                    std::FILE* err)
{
    LogSummary summary;
    if (summarize_logs(logs, summary, err) != 0)
        return kExitLog;
    // An empty `html` means that no page was asked for. The page comes before the output on `out`,
    // so a failed write returns kExitLog with the reason on `err` and no summary printed.
    if (!html.empty()) {
        int error = 0;
        if (write_whole_file(html, summary_page(logs, summary), error) != 0) {
            write_text(err, fill_text(text::kSummaryHtmlFailed,
                                      {outside_text(html), error_description(error), std::to_string(error)}) +
                                "\n");
            return kExitLog;
        }
    }
    write_text(out, json ? json_text(logs, summary) : plain_text(summary));
    return kExitCompleted;
}

}  // namespace tovan::cli
