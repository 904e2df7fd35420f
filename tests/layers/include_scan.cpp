#include "tests/layers/include_scan.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace tovan::layers {

namespace fs = std::filesystem;

namespace {

bool is_source(const fs::path& path)
{
    const fs::path extension = path.extension();
    return extension == ".cpp" || extension == ".h";
}

bool skipped_folder(const fs::path& folder)
{
    return folder.filename().string().starts_with(".") || fs::exists(folder / "CMakeCache.txt");
}

std::vector<fs::path> source_files(const fs::path& root)
{
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && skipped_folder(it->path()))
            it.disable_recursion_pending();
        else if (it->is_regular_file() && is_source(it->path()))
            files.push_back(it->path().lexically_relative(root));
    }
    std::sort(files.begin(), files.end());
    return files;
}

void resolve(const fs::path& root, const fs::path& file, Include& include)
{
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
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> includes;
    for (const fs::path& file : source_files(root)) {
        std::ifstream in(root / file);
        std::string line;
        for (unsigned number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, quoted))
                continue;
            Include include{file.generic_string(), number, match[1].str(), {}};
            resolve(root, file, include);
            includes.push_back(std::move(include));
        }
    }
    return includes;
}

}  // namespace tovan::layers
