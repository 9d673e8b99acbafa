#pragma once

// Xlib's display type, declared as Xlib does: Xlib's own header defines macros (Bool,
// Status) that Qt's headers must not see, so it is included after them, in sources only.
typedef struct _XDisplay Display;

#include <QByteArray>

namespace Tarvolin {

// Qt's own connection to the X server, so that Qt sees what this program changes there;
// null without a Qt application on X11.
Display *applicationDisplay();

// The name of that connection's display ("host:display.screen"); empty without one.
QByteArray applicationDisplayName();

// Frees what Xlib handed out, for std::unique_ptr.
struct XFreeDeleter
{
    void operator()(unsigned char *data) const;
};

} // namespace Tarvolin
