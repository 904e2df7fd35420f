#include "cli/log_input.h"

#include "platform/console.h"
#include "platform/system_error.h"
#include "res/log_texts.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace tovan::cli {

void tell_log_failure(const std::string& path, const station::LogReadFailure& failure, std::FILE* err)
{
    const std::string name = outside_text(path);
    const std::string text =
        failure.not_a_log
            ? fill_text(text::kLogNotALog, {name})
            : fill_text(text::kLogReadFailed, {name, error_description(failure.error), std::to_string(failure.error)});
    write_text(err, text + "\n");
}

int read_log_file(station::LogReader& reader, const std::string& path,
                  const std::function<void(const station::LogLine&)>& each, std::FILE* err)
{
    station::LogReadFailure failure;
    if (reader.read(path, each, failure) == 0)
        return 0;
    tell_log_failure(path, failure, err);
    return -1;
}

}  // namespace tovan::cli
