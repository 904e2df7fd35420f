// This thread's execution state as the system keeps it: the call returns the
// state it replaces, which is then put back.
#pragma once
#include <windows.h>

namespace tovan::test {

inline EXECUTION_STATE execution_state()
{
    const EXECUTION_STATE state = ::SetThreadExecutionState(ES_CONTINUOUS);
    ::SetThreadExecutionState(state);
    return state;
}

}  // namespace tovan::test
