/*
 * Runs an X client with a connection and a thread of its own, which answers the requests of other
 * programs' top-level windows. The constructor claims redirection on the root and then starts
 * run(), which drains events into handle(). A first map request goes to manage(), which builds the
 * frame; that and later move or size requests end in place(). clients_ keeps the last placement
 * between events and is used by these handlers on the one thread, so it needs no lock; stop_ is
 * how the destructor reaches that thread. frame_on_screen() shares none of this state and asks the
 * server over a new connection.
 */
#include "framing_window_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <vector>
#include <xcb/xcb.h>

namespace tovan::test {

namespace {

// ICCCM's WM_NORMAL_HINTS: the flag that the window gravity is given, where
// it stands among the hint's 32-bit fields, and the static gravity.
constexpr std::uint32_t kWinGravityGiven = 1u << 9;
constexpr std::size_t kWinGravityField = 17;
constexpr std::uint32_t kStaticGravity = 10;

// X reads configure values in the order of the mask's bits: x, y, width, height. The arrays sent
// with this mask have to keep that order.
constexpr std::uint16_t kPlaceMask =
    XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;

}  // namespace

// Either failure leaves connection_ null, so managing() is false, no thread exists and the
// destructor returns at once. Windows mapped before this point are not searched for; they get a
// frame only if they ask to be mapped again.
FramingWindowManager::FramingWindowManager(FrameExtents extents) : extents_(extents)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Only one client may redirect the root's children: the one managing.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked request waits for the server's verdict, so redirection is already in force when
    // the constructor returns, and a window mapped after that is sure to come through here.
    if (xcb_generic_error_t* error =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, root_, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    // Started last, since run() reads connection_ without any lock.
    thread_ = std::thread([this] { run(); });
}

FramingWindowManager::~FramingWindowManager()
{
    if (!connection_)
        return;
    stop_ = true;
    // The thread sees stop_ once its poll returns, after 20 ms at most when the server is silent.
    // It must have ended before the connection it uses is closed.
    thread_.join();
    // The server puts the framed windows back on the root (the save set).
    xcb_disconnect(connection_);
}

void FramingWindowManager::run()
{
    pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (!stop_) {
        ::poll(&readable, 1, 20);
        // Waiting for a reply inside a handler can move events from the socket into xcb's queue,
        // where poll() no longer sees them. Hence the queue is emptied on each pass, whatever
        // poll() returned.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            handle(event);
            std::free(event);
        }
        // Most requests made by the handlers are only buffered; without the flush they could sit
        // there while the thread polls.
        xcb_flush(connection_);
    }
}

void FramingWindowManager::handle(const void* event)
{
    // The top bit only marks an event sent by another client. Errors of unchecked requests, for
    // example on a window that has just gone, arrive here with type 0 and fall to the default.
    switch (static_cast<const xcb_generic_event_t*>(event)->response_type & 0x7F) {
    case XCB_MAP_REQUEST: {
        const auto* map = static_cast<const xcb_map_request_event_t*>(event);
        // A known window was unmapped earlier and its frame hidden with it, so both are shown
        // again in the old place.
        if (clients_.count(map->window)) {
            xcb_map_window(connection_, map->window);
            xcb_map_window(connection_, clients_[map->window].frame);
        } else {
            manage(map->window);
        }
        break;
    }
    case XCB_CONFIGURE_REQUEST: {
        const auto* request = static_cast<const xcb_configure_request_event_t*>(event);
        const auto it = clients_.find(request->window);
        if (it == clients_.end()) {
            // Not framed (yet): as asked.
            std::vector<std::uint32_t> values;
            // Stacking bits are dropped, and the values follow in ascending bit order, one for
            // each bit left in the mask.
            const std::uint16_t mask = request->value_mask & (kPlaceMask | XCB_CONFIG_WINDOW_BORDER_WIDTH);
            if (mask & XCB_CONFIG_WINDOW_X) values.push_back(static_cast<std::uint32_t>(request->x));
            if (mask & XCB_CONFIG_WINDOW_Y) values.push_back(static_cast<std::uint32_t>(request->y));
            if (mask & XCB_CONFIG_WINDOW_WIDTH) values.push_back(request->width);
            if (mask & XCB_CONFIG_WINDOW_HEIGHT) values.push_back(request->height);
            if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values.push_back(request->border_width);
            xcb_configure_window(connection_, request->window, mask, values.data());
            break;
        }
        // Stacking alone leaves the frame where it is. What is not asked
        // for stays as it is, by the gravity's reference point.
        if (!(request->value_mask & kPlaceMask))
            break;
        const Client& client = it->second;
        // place() subtracts the extents again under static gravity, so a kept coordinate has to be
        // given in the same terms. With a frame at x 100 and a left border of 4, a width-only
        // request passes 104 and the frame stays at 100; with north-west gravity it passes 100.
        const bool own_position = static_gravity(request->window);
        const int x = (request->value_mask & XCB_CONFIG_WINDOW_X) ? request->x
                                                                  : client.frame_x + (own_position ? extents_.left : 0);
        const int y = (request->value_mask & XCB_CONFIG_WINDOW_Y) ? request->y
                                                                  : client.frame_y + (own_position ? extents_.top : 0);
        const int width = (request->value_mask & XCB_CONFIG_WINDOW_WIDTH) ? request->width : client.width;
        const int height = (request->value_mask & XCB_CONFIG_WINDOW_HEIGHT) ? request->height : client.height;
        place(request->window, x, y, width, height);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* unmap = static_cast<const xcb_unmap_notify_event_t*>(event);
        // Only an unmap reported through the frame hides it; one reported through the root, the
        // former parent, does not count.
        if (const auto it = clients_.find(unmap->window); it != clients_.end() && unmap->event == it->second.frame)
            xcb_unmap_window(connection_, it->second.frame);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroy = static_cast<const xcb_destroy_notify_event_t*>(event);
        // Destroyed frames are reported too, but clients_ is keyed by the framed window, so they
        // are not found.
        if (const auto it = clients_.find(destroy->window); it != clients_.end()) {
            xcb_destroy_window(connection_, it->second.frame);
            clients_.erase(it);
        }
        break;
    }
    default:
        break;
    }
}

void FramingWindowManager::manage(std::uint32_t window)
{
    // Asked before reparenting, while x and y are still relative to the root. No reply means the
    // window is gone, and no entry is made for it.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry)
        return;
    Client& client = clients_[window];
    client.frame = xcb_generate_id(connection_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    // Redirection on the frame is needed because the window stops being a child of the root: its
    // later requests are redirected by its new parent.
    const std::uint32_t values[] = {screen->white_pixel, 1,
                                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, client.frame, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_change_save_set(connection_, XCB_SET_MODE_INSERT, window);
    xcb_reparent_window(connection_, window, client.frame, static_cast<std::int16_t>(extents_.left),
                        static_cast<std::int16_t>(extents_.top));
    // The frame was created as 1x1 at the origin; it gets its real place before it is mapped, so
    // it never shows at that size. The client reference stays valid, as std::map does not move its
    // entries.
    place(window, geometry->x, geometry->y, geometry->width, geometry->height);
    std::free(geometry);
    xcb_map_window(connection_, window);
    xcb_map_window(connection_, client.frame);
}

void FramingWindowManager::place(std::uint32_t window, int x, int y, int width, int height)
{
    Client& client = clients_[window];
    client.width = width;
    client.height = height;
    const bool own_position = static_gravity(window);
    // With a left border of 4, a static window asking for x 0 would put its frame at -4; it is
    // held at 0 and the window lands at 4. The clamped value is stored, so later requests start
    // from where the frame really is.
    const int frame_x = client.frame_x = std::max(0, own_position ? x - extents_.left : x);
    const int frame_y = client.frame_y = std::max(0, own_position ? y - extents_.top : y);
    const std::uint32_t frame[] = {static_cast<std::uint32_t>(frame_x), static_cast<std::uint32_t>(frame_y),
                                   static_cast<std::uint32_t>(width + extents_.left + extents_.right),
                                   static_cast<std::uint32_t>(height + extents_.top + extents_.bottom)};
    xcb_configure_window(connection_, client.frame, kPlaceMask, frame);
    const std::uint32_t size[] = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    // Size only: the window keeps its offset inside the frame from manage().
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);

    // The window learns where it now stands on the root.
    xcb_configure_notify_event_t notify{};
    notify.response_type = XCB_CONFIGURE_NOTIFY;
    notify.event = window;
    notify.window = window;
    notify.above_sibling = XCB_NONE;
    notify.x = static_cast<std::int16_t>(frame_x + extents_.left);
    notify.y = static_cast<std::int16_t>(frame_y + extents_.top);
    notify.width = static_cast<std::uint16_t>(width);
    notify.height = static_cast<std::uint16_t>(height);
    // xcb_send_event reads a full 32 bytes, more than this event's struct holds, so it is copied
    // into a zeroed buffer.
    char sent[32] = {};
    std::memcpy(sent, &notify, sizeof notify);
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, sent);
}

// Asks the server each time, so a changed hint counts from the next request on. A missing, short
// or malformed hint gives false, which means placement as for north-west.
bool FramingWindowManager::static_gravity(std::uint32_t window)
{
    const auto cookie = xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                                         0, kWinGravityField + 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    if (!reply)
        return false;
    bool is_static = false;
    // The field at index 17 needs 18 fields, or 72 bytes; an older hint of 15 fields has no
    // gravity to read.
    if (reply->format == 32 && static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4 > kWinGravityField) {
        const auto* fields = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        is_static = (fields[0] & kWinGravityGiven) && fields[kWinGravityField] == kStaticGravity;
    }
    std::free(reply);
    return is_static;
}

// Climbs parent by parent until the parent is the root: two rounds for a window framed here, one
// for an unframed one. The rectangle stays all zero if the connection or a query fails.
XRect frame_on_screen(std::uint32_t window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    XRect rect;
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return rect;
    }
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            break;
        const bool top = tree->parent == tree->root;
        const std::uint32_t parent = tree->parent;
        std::free(tree);
        if (top) {
            if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)) {
                rect = {g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
                std::free(g);
            }
            break;
        }
        window = parent;
    }
    xcb_disconnect(c);
    return rect;
}

}  // namespace tovan::test
