/*
 * Keeps one X connection that looks at other programs' windows and measures how quickly they
 * answer pings. The constructor prepares the atoms and listens on the root window; start_pinging
 * then runs a thread that sends pings and reads answers by turns. Each ping carries its index in
 * the mutex-guarded list, which is how an answer finds its entry. stop_pinging joins the thread
 * before it collects late answers itself. Without a server connection_ stays null, and captions
 * come back empty and no pinging starts.
 */
#include "window_system_probe.h"

#include <cstdlib>
#include <poll.h>
#include <xcb/xcb.h>

namespace tovan::test {

WindowSystemProbe::WindowSystemProbe()
{
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    // xcb_connect returns an object even on failure, and that object still has to be disconnected.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The iterator starts at screen 0, so a display ending in ".1" takes one step.
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&screens);
    root_ = screens.data->root;
    wm_protocols_ = atom("WM_PROTOCOLS");
    net_wm_ping_ = atom("_NET_WM_PING");
    // A client answers a ping by sending it back to the root window, to those
    // that watch the root's structure.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

WindowSystemProbe::~WindowSystemProbe()
{
    // The thread uses connection_, and destroying a joinable std::thread terminates the program,
    // so it is joined before the disconnect.
    stop_pinging(std::chrono::milliseconds(0));
    if (connection_)
        xcb_disconnect(connection_);
}

std::uint32_t WindowSystemProbe::atom(const char* name)
{
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::string(name).size()), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    const std::uint32_t value = reply ? reply->atom : 0;
    std::free(reply);
    return value;
}

std::string WindowSystemProbe::caption(std::uint32_t window)
{
    if (!connection_)
        return {};
    // The length counts 32-bit units: 4096 of them allow 16384 bytes of caption.
    const auto cookie = xcb_get_property(connection_, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    std::string text;
    if (reply) {
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    return text;
}

void WindowSystemProbe::start_pinging(std::uint32_t window, std::chrono::milliseconds every)
{
    if (!connection_ || pinger_.joinable())
        return;
    // Cleared before the thread exists; left true from an earlier stop, it would end the new loop
    // at once.
    stop_ = false;
    pinger_ = std::thread([this, window, every] { ping_loop(window, every); });
}

std::vector<Ping> WindowSystemProbe::stop_pinging(std::chrono::milliseconds grace)
{
    if (!pinger_.joinable())
        return {};
    stop_ = true;
    // The loop sees stop_ only after its current wait, so joining can take about one ping
    // interval.
    pinger_.join();
    const auto until = Clock::now() + grace;
    for (;;) {
        {
            // The lock ends with this block because take_answers locks the same non-recursive
            // mutex.
            std::lock_guard lock(pings_mutex_);
            bool all = true;
            for (const Ping& ping : pings_)
                all = all && ping.was_answered();
            if (all)
                break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            break;
        take_answers(static_cast<int>(left));
    }
    std::lock_guard lock(pings_mutex_);
    return pings_;
}

void WindowSystemProbe::ping_loop(std::uint32_t window, std::chrono::milliseconds every)
{
    auto next = Clock::now();
    while (!stop_) {
        if (Clock::now() >= next) {
            xcb_client_message_event_t ping{};
            ping.response_type = XCB_CLIENT_MESSAGE;
            ping.format = 32;
            ping.window = window;
            ping.type = wm_protocols_;
            ping.data.data32[0] = net_wm_ping_;
            {
                std::lock_guard lock(pings_mutex_);
                ping.data.data32[1] = static_cast<std::uint32_t>(pings_.size());
                const auto now = Clock::now();
                // Equal times mark the ping as unanswered.
                pings_.push_back({now, now});
            }
            ping.data.data32[2] = window;
            xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
            xcb_flush(connection_);
            // Counted from the planned time, not from now, so delays don't add up; overdue pings
            // go out one per pass.
            next += every;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        // A negative timeout would make poll wait forever, so a late schedule becomes 0.
        take_answers(static_cast<int>(std::max<long long>(wait, 0)));
    }
}

void WindowSystemProbe::take_answers(int wait_ms)
{
    pollfd pfd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    ::poll(&pfd, 1, wait_ms);
    // Drained even when poll times out, since xcb may already have queued events while reading a
    // reply.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // Events sent by a client have the top bit set: 0xa1 & 0x7f gives 0x21, a client message.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == wm_protocols_ && message->data.data32[0] == net_wm_ping_) {
                std::lock_guard lock(pings_mutex_);
                const std::uint32_t index = message->data.data32[1];
                // An index outside the list is ignored, and a repeated answer doesn't overwrite
                // the first one's time.
                if (index < pings_.size() && !pings_[index].was_answered())
                    pings_[index].answered = Clock::now();
            }
        }
        std::free(event);
    }
}

}  // namespace tovan::test
