#include "openbox_session.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace tovan::test {

namespace {

// Polls `done` until it holds or the guard time has passed.
bool await(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChildGuardMs);
    bool held = false;
    while (!(held = done()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return held;
}

xcb_window_t root_of(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

xcb_window_t window_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    xcb_window_t value = XCB_NONE;
    const auto cookie = xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) == 4)
            std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
        std::free(reply);
    }
    return value;
}

// A window manager that runs names its check window on the root, and the
// window names itself (EWMH _NET_SUPPORTING_WM_CHECK); a stale name on the
// root points to a window that is gone.
bool window_manager_runs(xcb_connection_t* c, xcb_window_t root)
{
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_window_t check = window_property(c, root, atom->atom);
    const bool runs = check != XCB_NONE && window_property(c, check, atom->atom) == check;
    std::free(atom);
    return runs;
}

// Only one client at a time may redirect the root's children: the window
// manager. Taking it, and dropping it at once, tells it is free.
bool screen_is_free(xcb_connection_t* c, xcb_window_t root)
{
    const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, none = 0;
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &redirect));
    if (error) {
        std::free(error);
        return false;
    }
    std::free(xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &none)));
    return true;
}

// A window manager that has claimed the screen may still be starting up and
// let a window mapped meanwhile go unmanaged. It is ready once it frames a
// window of its own: one mapped (and mapped again, in case) until it is
// reparented.
bool frames_a_new_window(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    int polls = 0;
    const bool framed = await([&] {
        if (polls++ % 20 == 0)
            xcb_map_window(c, probe);
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
        const bool reparented = tree && tree->parent != root;
        std::free(tree);
        return reparented;
    });
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return framed;
}

// Runs `use` on a connection of its own to $DISPLAY; false when there is none.
bool on_display(const std::function<bool(xcb_connection_t*)>& use)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool done = !xcb_connection_has_error(c) && use(c);
    xcb_disconnect(c);
    return done;
}

}  // namespace

OpenboxSession::OpenboxSession(const std::string& stderr_path)
{
    // Another window manager would keep openbox out, and would pass for it.
    if (!on_display([](xcb_connection_t* c) { return screen_is_free(c, root_of(c)); }))
        return;
    process_.emplace(std::vector<std::string>{TOVAN_OPENBOX, "--sm-disable", "--config-file", TOVAN_OPENBOX_RC},
                     stderr_path);
    managing_ = process_->started() && on_display([](xcb_connection_t* c) {
                    return await([c] { return window_manager_runs(c, root_of(c)); }) &&
                           frames_a_new_window(c, root_of(c));
                });
}

OpenboxSession::~OpenboxSession()
{
    if (!process_ || !process_->started())
        return;
    process_->signal(SIGTERM);
    process_->wait();
    on_display([](xcb_connection_t* c) { return await([c] { return screen_is_free(c, root_of(c)); }); });
}

}  // namespace tovan::test
