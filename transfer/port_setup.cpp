/*
 * Opens a serial line and brings it to the download's fixed settings, turning a failed step into a
 * Failure with a user text and the line's error code. open_port comes first, since configure_port
 * works on a line that is already open.
 */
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

int open_port(SerialLine& line, const std::string& device_path, Failure& failure)
{
    if (line.open(device_path) != 0) {
        failure = port_open_failure(line.last_error(), line.open_failure());
        return -1;
    }
    return 0;
}

Failure port_open_failure(int code, OpenFailure how)
{
    return failure_of(code, format_error(how == OpenFailure::NullHandle ? text::kOpenNullHandle
                                                                         : text::kOpenInvalidHandle,
                                         code));
}

int configure_port(SerialLine& line, Failure& failure)
{
    // The step that failed, in its words with the line's code. Returns -1.
    const auto failed = [&line, &failure](const char* text_with_code) {
        // Takes the line's last error, so it must run before another call on the line can replace
        // it.
        failure = failure_of(line.last_error(), format_error(text_with_code, line.last_error()));
        return -1;
    };
    line.purge();
    if (line.set_timeouts(port_timeouts()) != 0)
        return failed(text::kSetTimeoutsFailed);
    // The current settings are read first and then changed, so fields not assigned below keep the
    // values the line reported.
    LineSettings settings;
    if (line.get_settings(settings) != 0)
        return failed(text::kGetStateFailed);
    settings.baud_rate = 115200;
    settings.byte_size = 8;
    // Zero stands for no parity here, and zero in stop_bits for one stop bit: the N1 of 8N1.
    settings.parity = 0;
    settings.stop_bits = 0;
    settings.binary = true;
    settings.parity_check = true;  // no parity bit on the line: no effect
    settings.out_cts_flow = false;
    settings.out_dsr_flow = false;
    settings.dtr_control = 1;
    settings.rts_control = 1;
    if (line.set_settings(settings) != 0)
        return failed(text::kSetStateFailed);
    return 0;
}

}  // namespace tovan
