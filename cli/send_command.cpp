#include "cli/send_command.h"

#include <cstdio>
#include <unistd.h>

#include "cli/exit_codes.h"
#include "cli/terminal_hooks.h"
#include "transfer/download.h"
#include "transfer/port_setup.h"

namespace tovan::cli {

int run_send(const SendOptions& options)
{
    SerialLine line;
    PortFailure failure;
    if (open_port(line, options.port, failure) != 0 || configure_port(line, failure) != 0) {
        std::fprintf(stderr, "%s: %s\n", options.port.c_str(), port_failure_text(failure).c_str());
        return kExitPort;
    }
    TerminalHooks hooks(stdout, stderr, ::isatty(STDOUT_FILENO) != 0);
    const DownloadOutcome outcome = run_download(line, options.image, hooks);
    return exit_code_for(outcome.result);
}

}  // namespace tovan::cli
