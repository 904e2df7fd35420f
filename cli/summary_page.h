// The summary of device logs as one HTML page that needs nothing else: its
// style inline, the yield per hour and the failures drawn as inline SVG
// bars whose figures stand in their text and titles; no script, nothing
// fetched, so that it opens on a line PC with no network.
#pragma once
#include <string>
#include <vector>

#include "station/log_summary.h"

namespace tovan::cli {

std::string summary_page(const std::vector<std::string>& logs, const station::LogSummary& summary);

// A row's figures in the order of text::kSummaryColumns: the yield "-"
// when no device has a verdict.
std::vector<std::string> summary_figures(const station::TallyRow& row);

// `text` with &, <, >, " and ' written as character references.
std::string html_text(const std::string& text);

}  // namespace tovan::cli
