// The application: finds its settings file beside the program, names itself
// after the program file, and runs the main dialog until it ends.
#pragma once
#include <memory>
#include <string>

#include "platform/program_path.h"
#include "settings/settings_file.h"

namespace tovan {

class CTovanApp {
public:
    // The program's own path decides the settings file and the display name.
    explicit CTovanApp(std::string program = program_path());

    // Runs the main dialog modally; false: the application ends afterwards.
    bool InitInstance();
    // Releases the settings; the process's exit status.
    [[nodiscard]] int ExitInstance();

    const std::string& settings_path() const { return settings_path_; }

private:
    std::string program_;
    std::string settings_path_;
    std::unique_ptr<SettingsFile> settings_;
};

}  // namespace tovan
