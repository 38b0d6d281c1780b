#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

// A window's outside as the X server has it: the frame the window manager
// put around it, found as the window's ancestor just below the root. Null
// while the window manager has not framed it; a hidden window loses its
// frame once the window manager has seen it go.
inline QRect framedOnScreen(const QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const auto client = xcb_window_t(window->internalWinId());
    if (!x11 || client == XCB_WINDOW_NONE)
        return {};
    xcb_connection_t *connection = x11->connection();
    xcb_window_t top = client;
    for (;;) {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr);
        if (!tree)
            return {};
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            break;
        top = parent;
    }
    if (top == client)
        return {};
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, top), nullptr);
    if (!geometry)
        return {};
    // The position is the border's outer corner; the size leaves the border out.
    const QRect outer(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                      geometry->height + 2 * geometry->border_width);
    std::free(geometry);
    return outer;
}
