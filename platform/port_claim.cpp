// The parts of a port claim that are the same on every platform.
#include "platform/port_claim.h"

#include <cstdio>
#include <cstdlib>

#include "platform/program_path.h"

namespace tovan {

std::string claim_name(const std::string& key)
{
    std::string name = "tovan-port-";
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        // The underscore is escaped too, as "_5f", so an escape cannot be mistaken for key text:
        // "/dev/ttyS0" becomes "_2fdev_2fttyS0".
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '.' || byte == '-') {
            name += c;
        } else {
            // Room for the underscore, two hex digits and the terminating null.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "_%02x", byte);
            name += escaped;
        }
    }
    return name;
}

std::string claimant_record(int pid)
{
    return std::to_string(pid) + " " + program_name(program_path());
}

PortHolder claimant_of(const std::string& record)
{
    PortHolder holder;
    char* end = nullptr;
    const long pid = std::strtol(record.c_str(), &end, 10);
    // An empty or malformed record yields pid 0, meaning the holder is unknown.
    if (end == record.c_str() || pid <= 0 || *end != ' ')
        return holder;
    holder.pid = static_cast<int>(pid);
    // Only the first space separates, so "412 my station" gives the program "my station".
    holder.command = record.substr(static_cast<std::size_t>(end - record.c_str()) + 1);
    return holder;
}

Failure claim_held(int code, const PortHolder& holder)
{
    Failure failure = failure_of(code, {}, FailureCause::PortClaimed);
    // Set explicitly because the code may say nothing: a Windows wait that times out passes 0.
    failure.kind = ErrorKind::Held;
    failure.holder = holder;
    return failure;
}

}  // namespace tovan
