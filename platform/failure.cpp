/*
 * Builds a Failure whose kind classify_error() derives from the code; hint, length and holder keep
 * their defaults.
 */
#include "platform/failure.h"

#include <utility>

namespace tovan {

Failure failure_of(int code, std::string message, FailureCause cause)
{
    Failure failure;
    failure.code = code;
    failure.kind = classify_error(code);
    failure.cause = cause;
    failure.message = std::move(message);
    return failure;
}

}  // namespace tovan
