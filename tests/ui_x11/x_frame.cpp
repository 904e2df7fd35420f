/*
 * Reads window state straight from the X server for the tests to compare against. Each function
 * opens a connection, asks its questions with blocking round trips and closes it again, so no
 * state is shared and the calls can come in any order. What cannot be read comes back as a zero
 * rectangle or point, an empty optional or an empty list, without telling a failed connection from
 * a missing property. The property readers look up the atom first, then check the reply's format
 * and length before using its data.
 */
#include "x_frame.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace tovan::test {

// An explicit walk is needed because a window manager may nest the window several levels deep. A
// window that vanishes on the way ends the loop with the zero rectangle.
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
                // The server's width and height leave the border out, while x and y are its outer
                // corner: a width of 300 with a border of 2 gives 304.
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

XPoint client_origin_on_screen(std::uint32_t window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    XPoint origin;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // The server adds up the offsets of all ancestors itself, so no walk is needed. Point 0,0
        // lies inside the window's own border.
        const auto cookie = xcb_translate_coordinates(c, window, root, 0, 0);
        if (xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(c, cookie, nullptr)) {
            origin.x = reply->dst_x;
            origin.y = reply->dst_y;
            std::free(reply);
        }
    }
    xcb_disconnect(c);
    return origin;
}

std::optional<FrameExtents> declared_frame_extents(std::uint32_t window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::optional<FrameExtents> extents;
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return extents;
    }
    const char name[] = "_NET_FRAME_EXTENTS";
    // The 1 asks for the atom only if it already exists. If no client has ever named it, the
    // answer is none and no window can carry the property.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        const auto cookie = xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 4);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
            // An unset property comes back with format 0 and no data, so it fails here and the
            // result stays empty.
            if (reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
                std::uint32_t v[4];
                std::memcpy(v, xcb_get_property_value(reply), sizeof v);
                // Filled by position: the property's order is left, right, top, bottom, the same
                // as the struct's. Values 4, 4, 24, 4 mean a top of 24.
                extents = FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                                       static_cast<int>(v[3])};
            }
            std::free(reply);
        }
    }
    std::free(atom);
    xcb_disconnect(c);
    return extents;
}

// Gives the names in the property's order, at most 64 of them. An unset property and an empty one
// both give an empty list.
std::vector<std::string> allowed_actions(std::uint32_t window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::vector<std::string> names;
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return names;
    }
    const char name[] = "_NET_WM_ALLOWED_ACTIONS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        const auto cookie = xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_ATOM, 0, 64);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
            const auto* actions = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The length is in bytes and an atom takes four, so 12 bytes are three actions. Any
            // other format counts as none.
            const int count = reply->format == 32 ? xcb_get_property_value_length(reply) / 4 : 0;
            for (int i = 0; i < count; ++i) {
                if (xcb_get_atom_name_reply_t* n = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, actions[i]), nullptr)) {
                    // The name in the reply has no terminating zero, so its length must be passed
                    // along.
                    names.emplace_back(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
                    std::free(n);
                }
            }
            std::free(reply);
        }
    }
    std::free(atom);
    xcb_disconnect(c);
    return names;
}

std::optional<MotifHints> motif_hints(std::uint32_t window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::optional<MotifHints> hints;
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return hints;
    }
    const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        // Accepts whatever type the property was stored with, and asks for up to five 32-bit
        // fields.
        const auto cookie = xcb_get_property(c, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 5);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
            // Only the first three fields are used, so 12 bytes are enough and a full 20 pass as
            // well; 8 bytes leave the result empty.
            if (reply->format == 32 && xcb_get_property_value_length(reply) >= 12) {
                std::uint32_t v[3];
                std::memcpy(v, xcb_get_property_value(reply), sizeof v);
                hints = MotifHints{v[0], v[1], v[2]};
            }
            std::free(reply);
        }
    }
    // Also reached when the atom's reply is null, which free() ignores.
    std::free(atom);
    xcb_disconnect(c);
    return hints;
}

}  // namespace tovan::test
