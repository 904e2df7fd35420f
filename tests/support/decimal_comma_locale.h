// A locale that writes a decimal comma (de_DE.UTF-8), made with localedef in
// a folder of the test's own, so that no locale need be installed on the
// machine: the C library finds it through LOCPATH. While a DecimalComma
// lives it is the process's locale, as QApplication makes the one in the
// environment; at its end the "C" locale is back.
#pragma once
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace tovan::test {

class DecimalComma {
public:
    DecimalComma()
    {
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder_ / "de_DE.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        std::filesystem::create_directories(folder_);
        // Its exit status is no guide (1 for mere warnings): whether the
        // locale writes a comma is.
        const bool ran = std::system(command.c_str()) != -1;
        ::setenv("LOCPATH", folder_.c_str(), 1);
        char number[16];
        made_ = ran && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr &&
                std::snprintf(number, sizeof number, "%.1f", 0.5) > 0 && std::string(number) == "0,5";
    }
    ~DecimalComma()
    {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        std::filesystem::remove_all(folder_);
    }
    DecimalComma(const DecimalComma&) = delete;
    DecimalComma& operator=(const DecimalComma&) = delete;

    // Whether the locale was made and is in force: snprintf writes "0,5".
    bool made() const { return made_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("tovan-locale-" + std::to_string(::getpid()));
    bool made_ = false;
};

}  // namespace tovan::test
