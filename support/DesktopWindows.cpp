// X11 top-level windows of every client; see DesktopWindows.h.
#include "support/DesktopWindows.h"

#include "platform/x11display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/keysym.h>

#include <dlfcn.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace support::desktop {

namespace {

struct XFreeDeleter {
    void operator()(void *p) const
    {
        if (p)
            XFree(p);
    }
};

// A window property as items of `format` bits (32-bit items arrive as longs); empty when the
// window has none of that type. Bounded: no client's property makes us read more than this.
constexpr long kMaxPropertyItems = 4096;

template <typename Item>
std::vector<Item> property(Display *display, Window window, const char *name, Atom type)
{
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return {};
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *raw = nullptr;
    if (XGetWindowProperty(display, window, atom, 0, kMaxPropertyItems, False, type, &actualType, &format, &count,
                           &after, &raw) != Success)
        return {};
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (!data || actualType != type)
        return {};
    const auto *items = reinterpret_cast<const Item *>(data.get());
    return std::vector<Item>(items, items + count);
}

std::string textProperty(Display *display, Window window, const char *name, Atom type)
{
    const auto bytes = property<char>(display, window, name, type);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<Window> clientWindows(Display *display)
{
    const Window root = DefaultRootWindow(display);
    std::vector<Window> clients;
    for (long id : property<long>(display, root, "_NET_CLIENT_LIST", XA_WINDOW))
        clients.push_back(Window(id));
    if (!clients.empty())
        return clients;
    // No window manager keeps a list: the shown children of the root are the clients.
    Window rootBack = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootBack, &parent, &children, &count))
        return {};
    std::unique_ptr<Window, XFreeDeleter> owned(children);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            !attributes.override_redirect)
            clients.push_back(children[i]);
    }
    return clients;
}

bool isDialog(Display *display, Window window)
{
    const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", True);
    for (long type : property<long>(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM))
        if (dialogType != None && Atom(type) == dialogType)
            return true;
    Window owner = None;
    return XGetTransientForHint(display, window, &owner) && owner != None;
}

// The X-Resource client library, opened when windows are first listed rather than mapped with
// libXext at every start for a list most runs never ask for.
struct XResCalls {
    decltype(&XResQueryExtension) queryExtension;
    decltype(&XResQueryClientIds) queryClientIds;
    decltype(&XResGetClientIdType) getClientIdType;
    decltype(&XResGetClientPid) getClientPid;
    decltype(&XResClientIdsDestroy) clientIdsDestroy;
};

std::optional<XResCalls> openXRes()
{
    void *library = ::dlopen("libXRes.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    const auto call = [library](auto &pointer, const char *name) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(::dlsym(library, name));
        return pointer != nullptr;
    };
    XResCalls calls{};
    if (call(calls.queryExtension, "XResQueryExtension") && call(calls.queryClientIds, "XResQueryClientIds") &&
        call(calls.getClientIdType, "XResGetClientIdType") && call(calls.getClientPid, "XResGetClientPid") &&
        call(calls.clientIdsDestroy, "XResClientIdsDestroy"))
        return calls;
    ::dlclose(library);
    return std::nullopt;
}

// The pid the server took from the window's connection; 0 when it cannot tell.
uint32_t serverKnownPid(Display *display, Window window)
{
    static const std::optional<XResCalls> xres = openXRes();
    int event = 0, error = 0;
    if (!xres || !xres->queryExtension(display, &event, &error))
        return 0;
    XResClientIdSpec wanted{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue *ids = nullptr;
    if (xres->queryClientIds(display, 1, &wanted, &count, &ids) != Success)
        return 0;
    pid_t pid = -1;
    for (long i = 0; i < count && pid < 0; ++i)
        if (xres->getClientIdType(&ids[i]) == XRES_CLIENT_ID_PID)
            pid = xres->getClientPid(&ids[i]);
    xres->clientIdsDestroy(count, ids);
    return pid > 0 ? uint32_t(pid) : 0;
}

// A client that went away between the list and a look at it is no error of ours.
int ignoreErrors(Display *, XErrorEvent *) { return 0; }

} // namespace

bool CanSeeOtherWindows() { return platform::x11::display() != nullptr; }

bool IsLocalDisplay()
{
    Display *display = platform::x11::display();
    const std::string name = display ? DisplayString(display) : "";
    return name.starts_with(':') || name.starts_with("unix:");
}

std::vector<TopWindow> TopLevelWindows()
{
    Display *display = platform::x11::display();
    if (!display)
        return {};
    XSync(display, False);
    auto *previous = XSetErrorHandler(ignoreErrors);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::vector<TopWindow> windows;
    for (Window id : clientWindows(display)) {
        TopWindow w;
        w.id = id;
        const auto pid = property<long>(display, id, "_NET_WM_PID", XA_CARDINAL);
        w.pid = pid.empty() ? 0 : uint32_t(pid.front());
        w.clientPid = serverKnownPid(display, id);
        w.title = textProperty(display, id, "_NET_WM_NAME", utf8);
        if (w.title.empty())
            w.title = textProperty(display, id, "WM_NAME", XA_STRING);
        std::string wmClass = textProperty(display, id, "WM_CLASS", XA_STRING);
        // "instance\0class\0": the class is what names the program.
        if (const size_t gap = wmClass.find('\0'); gap != std::string::npos)
            wmClass = wmClass.substr(gap + 1, wmClass.find('\0', gap + 1) - gap - 1);
        w.wmClass = wmClass;
        w.dialog = isDialog(display, id);
        windows.push_back(std::move(w));
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return windows;
}

bool PressDefaultButton(const TopWindow &window)
{
    Display *display = platform::x11::display();
    if (!display)
        return false;
    XSync(display, False);
    auto *previous = XSetErrorHandler(ignoreErrors);
    XSetInputFocus(display, Window(window.id), RevertToParent, CurrentTime);
    XKeyEvent key{};
    key.display = display;
    key.window = Window(window.id);
    key.root = DefaultRootWindow(display);
    key.subwindow = None;
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, XK_Return);
    bool sent = key.keycode != 0;
    for (int type : {KeyPress, KeyRelease}) {
        key.type = type;
        XEvent event{};
        event.xkey = key;
        sent = sent && XSendEvent(display, Window(window.id), True,
                                  type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) != 0;
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return sent;
}

} // namespace support::desktop
