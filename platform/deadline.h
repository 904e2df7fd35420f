// When a blocking call must end, on the monotonic clock: the one helper that
// every blocking call of the platform layer takes its time limits from.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tovan {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    // No limit.
    Deadline() = default;
    // `span` from now.
    static Deadline after(Clock::duration span) { return Deadline(Clock::now() + span); }
    // A time-outs record's total limit for `count` bytes, multiplier * count
    // + constant milliseconds from now; no limit when both are 0.
    static Deadline for_total(std::uint32_t multiplier, std::size_t count, std::uint32_t constant)
    {
        if (multiplier == 0 && constant == 0)
            return {};
        return after(std::chrono::milliseconds(std::uint64_t{multiplier} * count + constant));
    }

    // The earlier of two limits; no limit only when neither has one.
    Deadline sooner(const Deadline& other) const
    {
        if (!at_ || (other.at_ && *other.at_ < *at_))
            return other;
        return *this;
    }
    bool passed() const { return at_ && Clock::now() >= *at_; }
    // Milliseconds left for poll(), rounded up; -1 without a limit.
    int poll_timeout() const
    {
        if (!at_)
            return -1;
        const auto left = *at_ - Clock::now();
        if (left <= Clock::duration::zero())
            return 0;
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }

private:
    explicit Deadline(Clock::time_point at) : at_(at) {}

    std::optional<Clock::time_point> at_;
};

}  // namespace tovan
