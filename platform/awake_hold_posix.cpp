// POSIX: the system's power settings rule; a program does not hold it.
#include "platform/awake_hold.h"

namespace tovan {

AwakeHold::AwakeHold(AwakeNeed need) : need_(need) { (void)need_; }

AwakeHold::~AwakeHold() = default;

}  // namespace tovan
