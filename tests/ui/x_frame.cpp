/*
 * Answers each question about a window over a short-lived X connection, so calls share no state. A
 * failed query shows only as a zeroed rectangle or point, an empty optional or an empty list. The
 * property queries go through read_property, which owns the connection and the reply and lends
 * them to a callback that checks the format and copies the values out.
 */
#include "x_frame.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace tovan::test {

XRect frame_on_screen(std::uint32_t window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    XRect rect;
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return rect;
    }
    // Climbs one parent per pass. For a client inside one frame, the first pass moves to the frame
    // and the second measures it; a failed query on the way leaves the rectangle zeroed.
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            break;
        const bool top = tree->parent == tree->root;
        const std::uint32_t parent = tree->parent;
        std::free(tree);
        if (top) {
            if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)) {
                // X leaves the border out of width and height: 800 wide with a border of 2 gives
                // 804. The position is relative to the parent, here the root, so it needs no
                // translation.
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
        // The server translates the window's own (0, 0), so the number of frames around it doesn't
        // matter.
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

namespace {

// Reads the window's property `name` of `type`, at most `words` 32-bit words,
// and hands the reply to `read` with its connection; nothing when the server,
// the atom or the property cannot be had.
template <class Read>
void read_property(std::uint32_t window, const char* name, xcb_atom_t type, std::uint32_t words, Read read)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(c)) {
        // The 1 asks for an existing atom only, so looking never creates the name on the server;
        // an unknown name gives XCB_ATOM_NONE.
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            // A missing property or one of another type still gets a reply, with no value in it,
            // so each callback has to check format and length.
            const auto cookie = xcb_get_property(c, 0, window, atom->atom, type, 0, words);
            if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
                // The value lies inside the reply, which is freed right after, so `read` must not
                // keep pointers into it.
                read(c, *reply);
                std::free(reply);
            }
        }
        std::free(atom);
    }
    xcb_disconnect(c);
}

}  // namespace

std::optional<FrameExtents> declared_frame_extents(std::uint32_t window)
{
    std::optional<FrameExtents> extents;
    read_property(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4, [&](xcb_connection_t*, xcb_get_property_reply_t& reply) {
        // Four 32-bit values make 16 bytes; anything shorter leaves the optional empty.
        if (reply.format == 32 && xcb_get_property_value_length(&reply) == 16) {
            std::uint32_t v[4];
            std::memcpy(v, xcb_get_property_value(&reply), sizeof v);
            extents = FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                                   static_cast<int>(v[3])};
        }
    });
    return extents;
}

std::vector<std::string> allowed_actions(std::uint32_t window)
{
    std::vector<std::string> names;
    read_property(window, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM, 64, [&](xcb_connection_t* c, xcb_get_property_reply_t& reply) {
        const auto* actions = static_cast<const xcb_atom_t*>(xcb_get_property_value(&reply));
        // The length is in bytes, so 12 bytes are 3 atoms; another format counts as none.
        const int count = reply.format == 32 ? xcb_get_property_value_length(&reply) / 4 : 0;
        for (int i = 0; i < count; ++i) {
            // Each name costs a round trip, and an atom whose name can't be had is skipped.
            if (xcb_get_atom_name_reply_t* n = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, actions[i]), nullptr)) {
                // The name has no terminating null, hence the explicit length.
                names.emplace_back(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
                std::free(n);
            }
        }
    });
    return names;
}

std::optional<MotifHints> motif_hints(std::uint32_t window)
{
    std::optional<MotifHints> hints;
    // Any type is accepted, so the check below rests on format and size alone.
    read_property(window, "_MOTIF_WM_HINTS", XCB_GET_PROPERTY_TYPE_ANY, 5, [&](xcb_connection_t*, xcb_get_property_reply_t& reply) {
        // Up to five words are requested but only the first three are used, so 12 bytes are
        // enough.
        if (reply.format == 32 && xcb_get_property_value_length(&reply) >= 12) {
            std::uint32_t v[3];
            std::memcpy(v, xcb_get_property_value(&reply), sizeof v);
            hints = MotifHints{v[0], v[1], v[2]};
        }
    });
    return hints;
}

}  // namespace tovan::test
