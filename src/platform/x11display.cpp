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

void XFreeDeleter::operator()(unsigned char *data) const
{
    XFree(data);
}

} // namespace Tarvolin
