#include "platform/stop_listener.h"

#include <atomic>
#include <thread>

namespace tovan::stop_listener {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free counters");
static_assert(std::atomic<StopSource*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler reads the listener and what a second request does");

std::atomic<StopSource*> g_listener{nullptr};
std::atomic<int> g_caught{0};
std::atomic<bool> g_second_ends{false};
// Handlers between enter() and leave(). Both sides use sequentially
// consistent order: a handler either sees the listener gone, or release()
// sees the handler and waits for it.
std::atomic<int> g_using{0};

}  // namespace

bool claim(StopSource* source, SecondStop second)
{
    StopSource* none = nullptr;
    if (!g_listener.compare_exchange_strong(none, source))
        return false;
    g_caught.store(0);
    g_second_ends = second == SecondStop::Ends;
    return true;
}

void release()
{
    g_listener.store(nullptr);
    g_second_ends = false;
    while (g_using.load() > 0)
        std::this_thread::yield();
}

StopSource* enter()
{
    g_using.fetch_add(1);
    return g_listener.load();
}

void leave() { g_using.fetch_sub(1); }

bool ends_program() { return g_caught.fetch_add(1) > 0 && g_second_ends; }

}  // namespace tovan::stop_listener
