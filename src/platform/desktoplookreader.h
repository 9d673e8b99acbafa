// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appearance/desktoplook.h"
#include "platform/x11display.h"

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace Tarvolin {

// The desktop's look as GTK would see it in this session: the XSETTINGS of the
// application's X screen, the user's and the system's GTK settings.ini files, and
// GTK_THEME. Needs the Qt application on X11 for the settings; without it, the files.
DesktopLook readDesktopLook();

// Gives the Qt application the look that Qt's GTK theme would have given it: the font,
// the dark palette of a dark theme, the icon theme, the caret's blink and the mouse's
// timing. Call first right after the application object is made, before any window:
// the palette Qt has then is the one of a light theme.
void applyDesktopLook(const DesktopLook &look);

// Follows the desktop's settings while the program runs, as Qt's GTK theme would: the
// desktop's settings service tells of each change on its window, and a new service (the
// old one restarted) tells of itself on the root window. On a connection of its own, so
// that the windows it watches are watched for it alone.
class DesktopLookFollower final : public QObject
{
public:
    explicit DesktopLookFollower(QObject *parent = nullptr);
    ~DesktopLookFollower() override;

private:
    void readEvents();
    void watchService();

    std::unique_ptr<Display, DisplayCloser> m_display;
    QSocketNotifier *m_notifier = nullptr;
    unsigned long m_service = 0;
    unsigned long m_selectionAtom = 0;
    unsigned long m_settingsAtom = 0;
    unsigned long m_managerAtom = 0;
    QTimer m_apply;
};

} // namespace Tarvolin
