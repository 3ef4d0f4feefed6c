/*
 * Decides whether a window is covered. On X11 it walks up to the window's top-level frame, then
 * scans the root window's children that are stacked above that frame. A viewable child that
 * overlaps the frame by more than coverMargin in both directions makes the window covered. Where
 * X11 cannot answer, the result falls back to whether the window is active. Every xcb reply is
 * freed through XcbReply.
 */
#include "window_stacking.h"

#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {
// Owns an xcb reply, which xcb allocates with malloc and which must be released with free.
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The child of the root window that holds `window` (its frame when a window
// manager reparented it).
xcb_window_t topLevelAncestor(xcb_connection_t *connection, xcb_window_t window, xcb_window_t &root)
{
    xcb_window_t current = window;
    // The walk gives up after 32 parents, so a broken parent chain cannot loop forever.
    for (int depth = 0; depth < 32; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr),
                                              &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        root = tree->root;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

std::optional<QRect> viewableFrame(xcb_connection_t *connection, xcb_window_t window)
{
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
    // Windows that are unmapped, not viewable or input-only draw nothing, so they never count as
    // covering or covered.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
        return std::nullopt;
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
                                                &std::free);
    if (!geometry)
        return std::nullopt;
    return QRect(geometry->x, geometry->y, geometry->width, geometry->height);
}

std::optional<bool> coveredOnX11(QWidget *window)
{
    // Other platforms (offscreen among them) may offer the interface without a connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr)
        return std::nullopt;
    xcb_window_t root = XCB_WINDOW_NONE;
    // The walk fills in root, which is then queried to list the siblings of our frame.
    const xcb_window_t ours = topLevelAncestor(connection, static_cast<xcb_window_t>(window->winId()), root);
    if (ours == XCB_WINDOW_NONE)
        return std::nullopt;
    const std::optional<QRect> ourFrame = viewableFrame(connection, ours);
    // If our own frame is not viewable, the answer is "not covered" rather than "unknown".
    if (!ourFrame)
        return false;
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree)
        return std::nullopt;
    // Children come bottom to top: everything after ours lies above it.
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    bool above = false;
    for (int i = 0; i < count; ++i) {
        if (children[i] == ours) {
            above = true;
            continue;
        }
        if (!above)
            continue;
        if (const std::optional<QRect> frame = viewableFrame(connection, children[i])) {
            const QRect overlap = frame->intersected(*ourFrame);
            // With coverMargin 4, an overlap of 5×300 pixels counts and one of 4×300 does not.
            if (overlap.width() > coverMargin && overlap.height() > coverMargin)
                return true;
        }
    }
    return false;
}
} // namespace

bool windowIsCovered(QWidget *window)
{
    // A null, hidden or minimised window is never covered.
    if (window == nullptr || !window->isVisible() || window->isMinimized())
        return false;
    // An empty optional means X11 could not answer; only then does the active-window test decide.
    if (const std::optional<bool> covered = coveredOnX11(window))
        return *covered;
    return !window->isActiveWindow();
}
