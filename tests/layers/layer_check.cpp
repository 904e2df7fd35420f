/*
 * Judges scanned includes against a layer rule and returns the objections as text, at most one per
 * include and in the order given. Each include is reduced to a pair of layer names, or a layer and
 * a toolkit, which the rule then allows or forbids.
 */
#include "tests/layers/layer_check.h"

namespace tovan::layers {

namespace {

// Builds the prefix shared by the findings, such as: ui/a.cpp:12: #include "b.h": with the
// delimiters put back that the scan stripped.
std::string where(const Include& include)
{
    std::string written = include.text;
    if (include.form == IncludeForm::quoted)
        written = "\"" + written + "\"";
    else if (include.form == IncludeForm::angled)
        written = "<" + written + ">";
    return include.file + ":" + std::to_string(include.line) + ": #include " + written + ": ";
}

}  // namespace

std::vector<std::string> check_layers(const LayerRule& rule, const std::vector<Include>& includes)
{
    std::vector<std::string> findings;
    for (const Include& include : includes) {
        if (include.form == IncludeForm::macro) {
            findings.push_back(where(include) + "an include through a macro cannot be checked");
            continue;
        }
        // Must come before the lookup below, where an empty target would be reported as being in
        // no layer.
        if (include.form == IncludeForm::angled && include.target.empty())
            continue;  // a header of no toolkit
        const std::string from = rule.layer_of(include.file);
        // A toolkit is named in the rule as it is, never as a folder.
        const std::string to =
            include.form == IncludeForm::angled ? include.target : rule.layer_of(include.target);
        // Empty names are caught first, so may_include is asked only about two named layers.
        if (from.empty())
            findings.push_back(where(include) + include.file + " is in no layer");
        else if (to.empty())
            findings.push_back(where(include) + include.target + " is in no layer");
        else if (!rule.may_include(from, to))
            findings.push_back(where(include) + from + " may not include " + to);
    }
    return findings;
}

}  // namespace tovan::layers
