// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGui/qwindowdefs.h>

namespace Tarvolin {

// Makes the top-level window the active one as the answer to the user's launch of the
// program, the freedesktop way, so that a window manager that holds back activation
// requests (focus stealing prevention) lets it through: the request carries the launch's
// time, taken from startupId (DESKTOP_STARTUP_ID) or, without one, the X server's time now.
// With an identifier the window also gets it as _NET_STARTUP_ID and the launch's feedback
// is ended ("remove"). Without a window manager the window is raised and given the focus
// directly. Qt's pending requests for the window (a map that restores it) reach the server
// first. False when the application does not run on X11.
bool activateX11Window(WId window, const QByteArray &startupId);

// Has Qt's keyboard input ready before the user's first key. Qt's compose support reads
// the compose table of the locale (thousands of lines) at the first key press it sees,
// which made the first key of a run several times slower than the others. A key press
// sent to the window with a key code that no key symbol is bound to lets Qt do it now:
// the window then sees a key with no code and no text, which nothing acts on. False when
// the application does not run on X11 or every key code is bound.
bool prepareX11KeyInput(WId window);

} // namespace Tarvolin
