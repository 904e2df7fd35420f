// A locale that writes a decimal comma, in force while a DecimalComma lives,
// as QApplication makes the one in the environment the process's: on Linux
// de_DE.UTF-8, made with localedef in a folder of the test's own so that no
// locale need be installed (the C library finds it through LOCPATH); on
// Windows the system's German one. At its end the "C" locale is back.
#pragma once
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tovan::test {

class DecimalComma {
public:
    DecimalComma()
    {
#ifdef _WIN32
        const bool set = std::setlocale(LC_ALL, "German_Germany.1252") != nullptr;
#else
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder_ / "de_DE.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        std::filesystem::create_directories(folder_);
        // Its exit status is no guide (1 for mere warnings): whether the
        // locale writes a comma is.
        const bool ran = std::system(command.c_str()) != -1;
        ::setenv("LOCPATH", folder_.c_str(), 1);
        const bool set = ran && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
#endif
        char number[16];
        made_ = set && std::snprintf(number, sizeof number, "%.1f", 0.5) > 0 && std::string(number) == "0,5";
    }
    ~DecimalComma()
    {
        std::setlocale(LC_ALL, "C");
#ifndef _WIN32
        ::unsetenv("LOCPATH");
        std::filesystem::remove_all(folder_);
#endif
    }
    DecimalComma(const DecimalComma&) = delete;
    DecimalComma& operator=(const DecimalComma&) = delete;

    // Whether the locale was made and is in force: snprintf writes "0,5".
    bool made() const { return made_; }

private:
#ifndef _WIN32
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("tovan-locale-" + std::to_string(::getpid()));
#endif
    bool made_ = false;
};

}  // namespace tovan::test
