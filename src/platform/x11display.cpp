// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11display.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace Tarvolin {

Display *applicationDisplay()
{
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    const auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

QByteArray applicationDisplayName()
{
    Display *display = applicationDisplay();
    return display ? QByteArray(DisplayString(display)) : QByteArray();
}

namespace {

int ignoreError(Display *, XErrorEvent *)
{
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
    XSync(applicationConnection, False);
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
