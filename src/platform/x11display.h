// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Xlib's display type, declared as Xlib does: Xlib's own header defines macros (Bool,
// Status) that Qt's headers must not see, so it is included after them, in sources only.
typedef struct _XDisplay Display;
struct xcb_connection_t;

#include <QByteArray>

#include <memory>

namespace Tarvolin {

// Qt's own connection to the X server, so that Qt sees what this program changes there;
// null without a Qt application on X11.
Display *applicationDisplay();
// The same connection as libxcb's; null without a Qt application on X11.
xcb_connection_t *applicationXcbConnection();

// The name of that connection's display ("host:display.screen"); empty without one.
QByteArray applicationDisplayName();

// Closes a connection of the program's own, for std::unique_ptr.
struct DisplayCloser
{
    void operator()(Display *display) const;
};

// A connection of its own to the application's X server, once Qt's requests so far are
// handled: what comes as an event there is not taken from Qt. Null without a server.
std::unique_ptr<Display, DisplayCloser> connectionOfItsOwn();

// While it lives, a failed request (a window that went away meanwhile) is ignored:
// Xlib's default handler would end the program.
class ErrorsIgnored final
{
public:
    ErrorsIgnored();
    ~ErrorsIgnored();
    ErrorsIgnored(const ErrorsIgnored &) = delete;
    ErrorsIgnored &operator=(const ErrorsIgnored &) = delete;

private:
    void *m_previousHandler;
};

// Frees what Xlib handed out, for std::unique_ptr.
struct XFreeDeleter
{
    void operator()(unsigned char *data) const;
};

} // namespace Tarvolin
