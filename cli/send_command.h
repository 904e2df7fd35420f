// `tovan-cli send`: opens the port, runs the download, returns the exit status.
#pragma once
#include <string>

namespace tovan::cli {

struct SendOptions {
    std::string port;
    std::string image;
};

int run_send(const SendOptions& options);

}  // namespace tovan::cli
