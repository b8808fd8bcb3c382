// Close requests among the X events; see x11closerequest.h.
#include "platform/x11closerequest.h"

#include "platform/x11display.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace platform::x11 {

bool IsCloseRequest(const QByteArray &eventType, const void *message, unsigned long window)
{
    Display *x = display();
    if (!x || eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    if (client->window != window || client->format != 32)
        return false;
    static const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    static const Atom deleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
    return client->type == protocols && client->data.data32[0] == deleteWindow;
}

} // namespace platform::x11
