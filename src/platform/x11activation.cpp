// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11activation.h"

#include "platform/startupnotification.h"
#include "platform/x11display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace Tarvolin {

namespace {

// An unseen window of our own whose property changes bring the X server's time.
Window timeWindow(Display *display)
{
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    attributes.override_redirect = True;
    // Never mapped, so nothing appears, and override-redirect keeps window managers from handling
    // it. An input-only window must have depth 0 and border width 0, which the arguments give.
    // PropertyChangeMask is what makes serverTime receive its event.
    return XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                         InputOnly, CopyFromParent, CWEventMask | CWOverrideRedirect, &attributes);
}

Atom atom(Display *display, const char *name)
{
    // False has the server create the atom if it does not exist yet, so a name no other client has
    // used still gives a usable atom.
    return XInternAtom(display, name, False);
}

// The 32-bit items of a property of the given type; empty when unset or of another type.
std::unique_ptr<unsigned char, XFreeDeleter>
readList(Display *display, Window window, Atom property, Atom type, unsigned long &count)
{
    Atom actualType = None;
    int format = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    count = 0;
    // The length limit is in 32-bit units, so at most 4096 items are read, and items past that are
    // ignored.
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format,
                           &count, &remaining, &data) != Success)
        return nullptr;
    // Takes ownership before the checks, so the data is freed on every path, also when its type or
    // format does not fit.
    std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    // Callers go by count alone, so a property of the wrong kind must look empty. On success with
    // format 32, Xlib hands each item over as an unsigned long, even where that has 64 bits; hence
    // the casts in the callers.
    if (!data || actualType != type || format != 32)
        count = 0;
    return owned;
}

std::optional<Window> windowProperty(Display *display, Window window, Atom property)
{
    unsigned long count = 0;
    const auto data = readList(display, window, property, XA_WINDOW, count);
    if (count < 1)
        return std::nullopt;
    return reinterpret_cast<const unsigned long *>(data.get())[0];
}

// A window manager that is running (its check window names itself, so a property left by
// one that has ended does not count) and takes activation requests.
bool managerTakesActivation(Display *display)
{
    const Window root = DefaultRootWindow(display);
    const Atom check = atom(display, "_NET_SUPPORTING_WM_CHECK");
    const std::optional<Window> manager = windowProperty(display, root, check);
    // The check window must hold its own identifier in the same property. If the window is gone,
    // the read fails and gives nothing, which differs from manager. That failed read raises an X
    // error, so the caller needs an ErrorsIgnored in place.
    if (!manager || windowProperty(display, *manager, check) != manager)
        return false;
    unsigned long count = 0;
    const auto data = readList(display, root, atom(display, "_NET_SUPPORTED"), XA_ATOM, count);
    const Atom activeWindow = atom(display, "_NET_ACTIVE_WINDOW");
    const auto *atoms = reinterpret_cast<const unsigned long *>(data.get());
    for (unsigned long i = 0; i < count; ++i) {
        if (atoms[i] == activeWindow)
            return true;
    }
    return false;
}

// The server's time now: a property change on a window of this connection reports it.
Time serverTime(Display *display, Window window)
{
    // Appending nothing leaves the property's content as it is, yet the server still sends a
    // PropertyNotify with its time. The window must come from timeWindow, which selects that
    // event.
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    // Waits until the server has handled the change, so its event is already in the queue when it
    // is looked for.
    XSync(display, False);
    XEvent event;
    if (XCheckTypedWindowEvent(display, window, PropertyNotify, &event))
        return event.xproperty.time;
    // CurrentTime is 0 and here means that no time was obtained; prepareX11KeyInput gives up on
    // it.
    return CurrentTime;
}

void requestActivation(Display *display, Window window, Time time)
{
    // Zeroed, so the item after the time, the requester's own active window, says there is none.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // the request comes from an application
    event.xclient.data.l[1] = static_cast<long>(time);
    // Sent to the root window with the two substructure masks, which is where a window manager
    // listens for such requests; the window concerned is named inside the event.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void sendStartupMessage(Display *display, Window sender, const QByteArray &message)
{
    const Atom begin = atom(display, "_NET_STARTUP_INFO_BEGIN");
    const Atom more = atom(display, "_NET_STARTUP_INFO");
    // Only the first piece carries the BEGIN type. The receiver joins pieces by their sender
    // window, so all must name the same one, and it finds the end by the NUL in the last piece.
    bool first = true;
    for (const QByteArray &piece : startupMessagePieces(message)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = sender;
        event.xclient.message_type = first ? begin : more;
        event.xclient.format = 8;
        // Copies 20 bytes, the size of the event's byte array, and relies on startupMessagePieces
        // padding each piece to that length.
        std::memcpy(event.xclient.data.b, piece.constData(), sizeof event.xclient.data.b);
        XSendEvent(display, DefaultRootWindow(display), False, PropertyChangeMask, &event);
        first = false;
    }
}

} // namespace

bool activateX11Window(WId window, const QByteArray &startupId)
{
    const std::unique_ptr<Display, DisplayCloser> connection = connectionOfItsOwn();
    if (!connection)
        return false;
    // Declared after the connection, so it is destroyed first: the former error handler is back
    // before the connection is closed. The target may vanish at any moment, and an error about it
    // would otherwise end the program through Xlib's default handler.
    const ErrorsIgnored errorsIgnored;
    Display *display = connection.get();
    const Window target = window;
    const Window helper = timeWindow(display);
    const std::optional<quint32> launchTime = startupIdTimestamp(startupId);
    // An identifier ending in "_TIME5000" gives 5000; an empty one, or one with no usable time,
    // makes the server be asked.
    const Time time = launchTime ? *launchTime : serverTime(display, helper);
    if (!startupId.isEmpty()) {
        // Set before the activation request, so that a window manager handling the request can
        // already find the identifier on the window.
        XChangeProperty(display, target, atom(display, "_NET_STARTUP_ID"),
                        atom(display, "UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(startupId.constData()),
                        static_cast<int>(startupId.size()));
    }
    if (managerTakesActivation(display)) {
        requestActivation(display, target, time);
    } else {
        XRaiseWindow(display, target);
        XSetInputFocus(display, target, RevertToParent, time);
    }
    // Comes after the activation request, and needs the helper window still alive as the sender of
    // the pieces.
    if (!startupId.isEmpty())
        sendStartupMessage(display, helper, startupRemoveMessage(startupId));
    XDestroyWindow(display, helper);
    // Brings errors of the requests above in while they are still being ignored. True therefore
    // means that the requests were sent, not that the window became active.
    XSync(display, False);
    return true;
}

namespace {

// A key code of the keyboard that no key symbol is bound to, or 0.
KeyCode unboundKeyCode(Display *display)
{
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perCode = 0;
    // Both ends of the range belong to it: codes 8 to 255 make 248.
    const int count = last - first + 1;
    const auto free = [](KeySym *data) { XFree(data); };
    std::unique_ptr<KeySym, decltype(free)> symbols(
        XGetKeyboardMapping(display, static_cast<KeyCode>(first), count, &perCode), free);
    if (!symbols || perCode <= 0)
        return 0;
    for (int code = 0; code < count; ++code) {
        // The symbols lie in one flat array, perCode for each key code. With 7 per code and a
        // first code of 8, code 3 looks at entries 21 to 27 and stands for key code 11.
        const KeySym *bound = symbols.get() + static_cast<std::ptrdiff_t>(code) * perCode;
        // All entries must be empty; a code with a symbol only on a shifted level or in a second
        // group is a real key and could act on the window.
        if (std::all_of(bound, bound + perCode, [](KeySym symbol) { return symbol == NoSymbol; }))
            return static_cast<KeyCode>(first + code);
    }
    return 0;
}

} // namespace

bool prepareX11KeyInput(WId window)
{
    const std::unique_ptr<Display, DisplayCloser> connection = connectionOfItsOwn();
    if (!connection)
        return false;
    const ErrorsIgnored errorsIgnored;
    Display *display = connection.get();
    // Looked for before the helper window is made, so that giving up here leaves nothing to
    // destroy.
    const KeyCode code = unboundKeyCode(display);
    if (code == 0)
        return false;
    const Window helper = timeWindow(display);
    // A real time: Qt records a key press's time as the user's latest action on the
    // window, and time 0 would tell the window manager never to activate it.
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    // Uses the helper window, which can go right after this; the key event itself is addressed to
    // the program's own window.
    event.xkey.time = serverTime(display, helper);
    event.xkey.keycode = code;
    event.xkey.same_screen = True;
    XDestroyWindow(display, helper);
    if (event.xkey.time == CurrentTime)
        return false;
    // Goes out over the separate connection, but the server delivers it to the client that
    // selected key presses on the window, so it enters Qt's normal event handling.
    XSendEvent(display, window, False, KeyPressMask, &event);
    // Sends the event out and collects any error before the handler is restored and the connection
    // closes. Qt handles the key later, when its event loop reads it.
    XSync(display, False);
    return true;
}

} // namespace Tarvolin
