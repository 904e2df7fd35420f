/*
 * Walks a source tree, picks the C++ files by extension and matches each line against regular
 * expressions to list its includes. Quoted names are then looked up on disk and bracketed ones in
 * the toolkit table. It works line by line without preprocessing, so an include inside a comment
 * block or a disabled #if branch is listed as well.
 */
#include "tests/layers/include_scan.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>

#include "tests/layers/toolkit_headers.h"

namespace tovan::layers {

namespace fs = std::filesystem;

namespace {

bool is_source(const fs::path& path)
{
    static const std::array<fs::path, 9> extensions = {
        ".cpp", ".cc", ".cxx", ".h", ".hpp", ".hh", ".hxx", ".ipp", ".inl",
    };
    return std::ranges::find(extensions, path.extension()) != extensions.end();
}

bool skipped_folder(const fs::path& folder)
{
    return folder.filename().string().starts_with(".") || fs::exists(folder / "CMakeCache.txt");
}

std::vector<fs::path> source_files(const fs::path& root)
{
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // Without this call the iterator would descend into the skipped folder on its next step.
        // The root itself is never tested, since the iterator yields only what lies below it.
        if (it->is_directory() && skipped_folder(it->path()))
            it.disable_recursion_pending();
        else if (it->is_regular_file() && is_source(it->path()))
            files.push_back(it->path().lexically_relative(root));
    }
    // Directory iteration has no specified order; sorting makes the result the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// The included file of a quoted include, relative to the root.
void resolve(const fs::path& root, const fs::path& file, Include& include)
{
    // Normalizing gives a file one spelling however it is reached: "../core/a.h" included from
    // ui/b.cpp becomes core/a.h.
    for (const fs::path& candidate :
         {(file.parent_path() / include.text).lexically_normal(), fs::path(include.text).lexically_normal()}) {
        if (fs::is_regular_file(root / candidate)) {
            include.target = candidate.generic_string();
            return;
        }
    }
    include.target = include.text;
}

}  // namespace

std::vector<Include> scan_includes(const fs::path& root)
{
    // The word boundary keeps #include_next out, because an underscore counts as part of the word.
    static const std::regex any(R"(^\s*#\s*include\b\s*(.*?)\s*$)");
    static const std::regex quoted(R"(^"([^"]+)\")");
    static const std::regex angled(R"(^<([^>]+)>)");
    std::vector<Include> includes;
    for (const fs::path& file : source_files(root)) {
        std::ifstream in(root / file);
        std::string line;
        for (unsigned number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, any))
                continue;
            // Copied out because the searches below overwrite match, and their results point into
            // this string.
            const std::string rest = match[1].str();
            // Starts as a macro include and stays one, with an empty target, unless a pattern
            // below matches.
            Include include{file.generic_string(), number, IncludeForm::macro, rest, {}};
            if (std::regex_search(rest, match, quoted)) {
                include.form = IncludeForm::quoted;
                include.text = match[1].str();
                resolve(root, file, include);
            } else if (std::regex_search(rest, match, angled)) {
                include.form = IncludeForm::angled;
                include.text = match[1].str();
                include.target = toolkit_of(include.text);
            }
            includes.push_back(std::move(include));
        }
    }
    return includes;
}

}  // namespace tovan::layers
