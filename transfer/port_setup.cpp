#include "transfer/port_setup.h"

#include "res/texts.h"
#include "transfer/error_text.h"

namespace tovan {

Timeouts port_timeouts()
{
    Timeouts t;
    t.read_interval = 100;
    t.read_total_multiplier = 100;
    t.read_total_constant = 1000;
    t.write_total_multiplier = 100;
    t.write_total_constant = 1000;
    return t;
}

int open_port(SerialLine& line, const std::string& device_path, PortFailure& failure)
{
    if (line.open(device_path) != 0) {
        failure = {PortStep::Open, line.last_error(), line.open_failure()};
        return -1;
    }
    return 0;
}

int configure_port(SerialLine& line, PortFailure& failure)
{
    line.purge();
    if (line.set_timeouts(port_timeouts()) != 0) {
        failure = {PortStep::Timeouts, line.last_error()};
        return -1;
    }
    LineSettings settings;
    if (line.get_settings(settings) != 0) {
        failure = {PortStep::GetSettings, line.last_error()};
        return -1;
    }
    settings.baud_rate = 115200;
    settings.byte_size = 8;
    settings.parity = 0;
    settings.stop_bits = 0;
    settings.binary = true;
    settings.parity_check = true;  // no parity bit on the line: no effect
    settings.out_cts_flow = false;
    settings.out_dsr_flow = false;
    settings.dtr_control = 1;
    settings.rts_control = 1;
    if (line.set_settings(settings) != 0) {
        failure = {PortStep::SetSettings, line.last_error()};
        return -1;
    }
    return 0;
}

std::string port_failure_text(const PortFailure& failure)
{
    switch (failure.step) {
    case PortStep::Open:
        return format_error(failure.open_failure == OpenFailure::NullHandle ? text::kOpenNullHandle
                                                                            : text::kOpenInvalidHandle,
                            failure.code);
    case PortStep::Timeouts: return format_error(text::kSetTimeoutsFailed, failure.code);
    case PortStep::GetSettings: return format_error(text::kGetStateFailed, failure.code);
    case PortStep::SetSettings: return format_error(text::kSetStateFailed, failure.code);
    case PortStep::None: break;
    }
    return {};
}

}  // namespace tovan
