/*
 * Reads one key's bit from the X server's current key map, answering none when there is no X11
 * connection or no reply.
 */
#include "platform/key_state.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

std::optional<bool> keyHeldNow(std::uint32_t nativeScanCode)
{
    if (nativeScanCode == 0 || nativeScanCode > 255)
        return std::nullopt;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
    if (!keymap)
        return std::nullopt;
    // The map holds one bit per key code, eight to a byte: code 38 is bit 6 of byte 4.
    return (keymap->keys[nativeScanCode / 8] >> (nativeScanCode % 8)) & 1;
}
