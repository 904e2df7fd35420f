// What a download asks between its units and around every settling wait: has
// a stop been requested? The front end says what feeds it (a signal, a device
// taken out); a token made without a question never stops.
#pragma once
#include <functional>

namespace tovan {

class StopToken {
public:
    StopToken() = default;
    explicit StopToken(std::function<bool()> requested) : requested_(std::move(requested)) {}

    bool requested() const { return requested_ && requested_(); }

private:
    std::function<bool()> requested_;
};

}  // namespace tovan
