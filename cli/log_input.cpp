/*
 * Passes a log's path and a line callback to the caller's reader; a read that fails puts the
 * failure's message and a line break on `err` and returns -1, which callers turn into their own
 * exit code.
 */
#include "cli/log_input.h"

#include "platform/console.h"
#include "platform/system_error.h"
#include "res/log_texts.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::cli {

void tell_log_failure(const Failure& failure, std::FILE* err)
{
    write_text(err, failure.message + "\n");
}

int read_log_file(station::LogReader& reader, const std::string& path,
                  const std::function<void(const station::LogLine&)>& each, std::FILE* err)
{
    Failure failure;
    if (reader.read(path, each, failure) == 0)
        return 0;
    tell_log_failure(failure, err);
    return -1;
}

}  // namespace tovan::cli
