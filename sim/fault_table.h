// The fault table: which unit gets which fault. Each fault fires once, in the
// first download that reaches its unit.
#pragma once
#include <cstdint>
#include <map>
#include <optional>

#include "sim/fault.h"

namespace tovan::sim {

class FaultTable {
public:
    explicit FaultTable(std::map<unsigned, Fault> faults) : faults_(std::move(faults)) {}

    // The fault for `unit`, taken out of the table. `refusal` is the code the
    // unit earned (0: none); a fault that only changes how an accept is
    // delivered waits for a unit that is accepted.
    std::optional<Fault> take(unsigned unit, std::uint16_t refusal);

private:
    std::map<unsigned, Fault> faults_;
};

}  // namespace tovan::sim
