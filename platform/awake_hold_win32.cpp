// The thread's execution state, made from every hold the thread has: a hold
// let go while another on the thread remains leaves the other's request.
#include "platform/awake_hold.h"

#include <windows.h>

namespace tovan {
namespace {

thread_local unsigned t_system_holds = 0;
thread_local unsigned t_display_holds = 0;

void apply_holds()
{
    EXECUTION_STATE state = ES_CONTINUOUS;
    if (t_system_holds > 0)
        state |= ES_SYSTEM_REQUIRED;
    if (t_display_holds > 0)
        state |= ES_DISPLAY_REQUIRED;
    ::SetThreadExecutionState(state);
}

}  // namespace

AwakeHold::AwakeHold(AwakeNeed need) : need_(need)
{
    ++t_system_holds;
    if (need_ == AwakeNeed::SystemAndDisplay)
        ++t_display_holds;
    apply_holds();
}

AwakeHold::~AwakeHold()
{
    --t_system_holds;
    if (need_ == AwakeNeed::SystemAndDisplay)
        --t_display_holds;
    apply_holds();
}

}  // namespace tovan
