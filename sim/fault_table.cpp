/*
 * Hands out a unit's planned fault at most once, erasing it on the way out.
 */
#include "sim/fault_table.h"

namespace tovan::sim {

std::optional<Fault> FaultTable::take(unsigned unit, std::uint16_t refusal)
{
    const auto it = faults_.find(unit);
    if (it == faults_.end() || (delivers_accept(it->second.kind) && refusal != 0))
        return std::nullopt;
    // Copied first, since the erase invalidates the iterator.
    const Fault fault = it->second;
    faults_.erase(it);
    return fault;
}

}  // namespace tovan::sim
