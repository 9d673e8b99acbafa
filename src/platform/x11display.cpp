// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11display.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace Tarvolin {

namespace {

// Qt's X11 application interface; null without a Qt application on X11.
QNativeInterface::QX11Application *x11Application()
{
    // The cast gives null both when there is no application object and when it is one without a
    // GUI. On another platform the interface itself is null, so the callers below need a single
    // test.
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return application ? application->nativeInterface<QNativeInterface::QX11Application>()
                       : nullptr;
}

} // namespace

Display *applicationDisplay()
{
    const auto *x11 = x11Application();
    return x11 ? x11->display() : nullptr;
}

xcb_connection_t *applicationXcbConnection()
{
    const auto *x11 = x11Application();
    return x11 ? x11->connection() : nullptr;
}

QByteArray applicationDisplayName()
{
    // Qt's own display string rather than the DISPLAY variable, which may differ from the server
    // Qt connected to. The result is a copy, empty when not on X11.
    Display *display = applicationDisplay();
    return display ? QByteArray(DisplayString(display)) : QByteArray();
}

namespace {

int ignoreError(Display *, XErrorEvent *)
{
    // Xlib ignores the value; what counts is returning at all, as its default handler prints the
    // error and ends the process.
    return 0;
}

} // namespace

void DisplayCloser::operator()(Display *display) const
{
    XCloseDisplay(display);
}

std::unique_ptr<Display, DisplayCloser> connectionOfItsOwn()
{
    Display *applicationConnection = applicationDisplay();
    if (!applicationConnection)
        return nullptr;
    // Requests on two connections have no fixed order between them. Waiting for the server to
    // handle Qt's pending ones ensures that whatever is sent on the new connection comes after
    // them.
    XSync(applicationConnection, False);
    // If the server refuses the connection the pointer is null, so callers must test it; the
    // deleter does not run for null.
    return std::unique_ptr<Display, DisplayCloser>(
        XOpenDisplay(DisplayString(applicationConnection)));
}

ErrorsIgnored::ErrorsIgnored()
    : m_previousHandler(reinterpret_cast<void *>(XSetErrorHandler(ignoreError)))
{}

ErrorsIgnored::~ErrorsIgnored()
{
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previousHandler));
}

void XFreeDeleter::operator()(unsigned char *data) const
{
    XFree(data);
}

} // namespace Tarvolin
