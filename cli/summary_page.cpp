/*
 * Builds the whole page as one string, in reading order: the heading and log names, the total, the
 * two charts, then the tables by image, port and hour. summary_page() joins the pieces, and the
 * helpers return their markup without sharing any state. Labels and messages go through
 * html_text() on their way into the markup, while figures made here go in as they are. The charts
 * are laid out by the pixel constants below, so a change to one of them moves everything placed
 * from it.
 */
#include "cli/summary_page.h"

#include <algorithm>

#include "res/log_texts.h"
#include "text/number_text.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::cli {

using namespace station;
namespace {

// An hour takes 36 + 12 = 48 pixels, so three hours make a chart 3 * 48 + 12 = 156 wide and 24 +
// 200 + 56 = 280 high. The top margin leaves room for the figure above a full bar, the foot for
// the hour below the axis.
constexpr int kBarWidth = 36, kBarGap = 12, kChartHeight = 200, kChartTop = 24, kChartFoot = 56;
// Labels end left of x = 420 and bars start there, at most 360 long; the chart adds 60 more for
// the count after the longest bar, 840 in all.
constexpr int kFailureRow = 26, kFailureLabel = 420, kFailureBars = 360;
constexpr std::size_t kLabelCharacters = 56;  // what fits left of the failure bars; the whole in the title

// The class names here are repeated in the markup below (n, bar, fail, axis); rename one in both
// places.
constexpr char kStyle[] =
    "body{font-family:sans-serif;margin:2em;color:#222}"
    "table{border-collapse:collapse;margin:0 0 1.5em}"
    "th,td{border:1px solid #bbb;padding:.25em .6em}td.n{text-align:right}"
    "svg text{font-family:sans-serif;font-size:12px}"
    ".bar{fill:#3a7d44}.fail{fill:#b8442c}.axis{stroke:#888}";

// The yield is a fraction: 0.985 gives "98.5%". With no device judged there is no yield to show,
// and "-" keeps that apart from 0%.
std::string percent(const TallyRow& row)
{
    return row.judged() ? fixed_text(row.yield() * 100.0, 1) + "%" : "-";
}

// The first `count` characters of UTF-8 `text`, and "…" when there were more.
std::string shortened(const std::string& text, std::size_t count)
{
    // `at` moves by whole characters, so the cut does not split one. The minimum step of one byte
    // keeps the loop moving even where utf8_length() gives 0.
    std::size_t at = 0;
    for (std::size_t n = 0; at < text.size() && n < count; ++n)
        at += std::max<std::size_t>(1, utf8_length(std::string_view(text).substr(at)));
    // A text of exactly `count` characters leaves `at` at its end and comes back whole, without
    // the ellipsis.
    return at < text.size() ? text.substr(0, at) + "\u2026" : text;
}

std::string yield_chart(const std::vector<TallyRow>& hours)
{
    const int width = static_cast<int>(hours.size()) * (kBarWidth + kBarGap) + kBarGap;
    const int base = kChartTop + kChartHeight;
    std::string svg = "<svg width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(base + kChartFoot) + "\" role=\"img\">";
    svg += "<line class=\"axis\" x1=\"0\" y1=\"" + std::to_string(base) + "\" x2=\"" + std::to_string(width) +
           "\" y2=\"" + std::to_string(base) + "\"/>";
    for (std::size_t i = 0; i < hours.size(); ++i) {
        const TallyRow& h = hours[i];
        const int x = kBarGap + static_cast<int>(i) * (kBarWidth + kBarGap);
        // Adding 0.5 rounds to the nearest pixel: a yield of 0.934 is 186.8, so 187. SVG's y grows
        // downwards, which is why the bar starts at base - height to stand on the axis.
        const int height = static_cast<int>(h.yield() * kChartHeight + 0.5);
        const std::string figure = percent(h);
        const std::string title = html_text(h.label) + ": " + figure + " (" + std::to_string(h.completed) + " / " +
                                  std::to_string(h.completed + h.failed) + ")";
        svg += "<g><title>" + title + "</title><rect class=\"bar\" x=\"" + std::to_string(x) + "\" y=\"" +
               std::to_string(base - height) + "\" width=\"" + std::to_string(kBarWidth) + "\" height=\"" +
               std::to_string(height) + "\"/>";
        svg += "<text x=\"" + std::to_string(x + kBarWidth / 2) + "\" y=\"" + std::to_string(base - height - 4) +
               "\" text-anchor=\"middle\">" + figure + "</text>";
        // The hour of the day under its bar, the date in its title.
        const std::string hour = h.label.size() > 11 ? h.label.substr(11) + ":00" : html_text(h.label);
        svg += "<text x=\"" + std::to_string(x + kBarWidth / 2) + "\" y=\"" + std::to_string(base + 16) +
               "\" text-anchor=\"middle\">" + html_text(hour) + "</text></g>";
    }
    return svg + "</svg>";
}

std::string failure_chart(const std::vector<FailureRow>& failures)
{
    // The first row sets the scale, so the failures have to come sorted with the largest count
    // first; a larger one further down would run past its column.
    const std::uint64_t largest = failures.empty() ? 1 : failures.front().count;
    const int height = static_cast<int>(failures.size()) * kFailureRow + kBarGap;
    std::string svg = "<svg width=\"" +
                      std::to_string(kFailureLabel + kFailureBars + 60) + "\" height=\"" + std::to_string(height) +
                      "\" role=\"img\">";
    for (std::size_t i = 0; i < failures.size(); ++i) {
        const FailureRow& f = failures[i];
        const int y = kBarGap / 2 + static_cast<int>(i) * kFailureRow;
        // The cast makes the division a fractional one: 10 against a largest of 40 is 0.25, so 90
        // pixels. A very rare failure, 1 in 1000, would round down to nothing and still gets one
        // pixel.
        const int length = std::max(1, static_cast<int>(static_cast<double>(f.count) / largest * kFailureBars));
        const std::string what = outside_text(f.message.empty() ? f.outcome : f.outcome + ": " + f.message);
        svg += "<g><title>" + html_text(what) + ": " + std::to_string(f.count) + "</title>";
        // Shortened first and escaped after: a cut in escaped text could fall inside a reference
        // such as &amp; and would count its letters as characters.
        svg += "<text x=\"" + std::to_string(kFailureLabel - 8) + "\" y=\"" + std::to_string(y + 15) +
               "\" text-anchor=\"end\">" + html_text(shortened(what, kLabelCharacters)) + "</text>";
        svg += "<rect class=\"fail\" x=\"" + std::to_string(kFailureLabel) + "\" y=\"" + std::to_string(y + 2) +
               "\" width=\"" + std::to_string(length) + "\" height=\"" + std::to_string(kFailureRow - 6) + "\"/>";
        svg += "<text x=\"" + std::to_string(kFailureLabel + length + 6) + "\" y=\"" + std::to_string(y + 15) +
               "\">" + std::to_string(f.count) + "</text></g>";
    }
    return svg + "</svg>";
}

// With `images` set, a row is named by its label and its key together; otherwise by the label
// alone. The empty first header cell stands over these names.
std::string table(const char* title, const std::vector<TallyRow>& rows, bool images)
{
    std::string html = "<h2>" + html_text(title) + "</h2><table><tr><th></th>";
    for (const char* column : text::kSummaryColumns)
        html += "<th>" + html_text(column) + "</th>";
    html += "</tr>";
    for (const TallyRow& row : rows) {
        const std::string name = images ? row.label + " " + row.key : row.label;
        html += "<tr><td>" + html_text(outside_text(name)) + "</td>";
        for (const std::string& cell : summary_figures(row))
            html += "<td class=\"n\">" + cell + "</td>";
        html += "</tr>";
    }
    return html + "</table>";
}

}  // namespace

std::vector<std::string> summary_figures(const TallyRow& row)
{
    // The order has to match text::kSummaryColumns, since table() puts these cells under those
    // headings by position alone.
    return {std::to_string(row.completed), std::to_string(row.failed), std::to_string(row.interrupted),
            std::to_string(row.unknown),   percent(row),               fixed_text(row.per_hour(), 1)};
}

std::string html_text(const std::string& text)
{
    std::string out;
    // One pass over the input, so the & of a reference just written is not escaped again. Bytes of
    // multi-byte UTF-8 characters match no case and pass unchanged.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string summary_page(const std::vector<std::string>& logs, const LogSummary& summary)
{
    std::string names;
    for (const std::string& log : logs)
        names += (names.empty() ? "" : ", ") + outside_text(log);
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                       html_text(text::kSummaryTitle) + "</title><style>" + kStyle + "</style></head><body>";
    html += "<h1>" + html_text(text::kSummaryTitle) + "</h1><p>" +
            html_text(fill_text(text::kSummaryFiles, {names})) + "</p>";
    html += table(text::kSummaryTotal, {summary.total}, false);
    html += "<h2>" + html_text(text::kSummaryYieldChart) + "</h2>" + yield_chart(summary.hours);
    html += "<h2>" + html_text(text::kSummaryFailureChart) + "</h2>";
    // With no failures a sentence stands in place of an empty chart.
    html += summary.failures.empty() ? "<p>" + html_text(text::kSummaryNoFailures) + "</p>"
                                     : failure_chart(summary.failures);
    html += table(text::kSummaryByImage, summary.images, true);
    html += table(text::kSummaryByPort, summary.ports, false);
    html += table(text::kSummaryByHour, summary.hours, false);
    return html + "</body></html>\n";
}

}  // namespace tovan::cli
