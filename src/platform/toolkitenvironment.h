// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace Tarvolin {

// The environment the toolkit starts in. Some choices can only be made through
// variables that the toolkit reads once, as the application object is made:
// - QT_QPA_PLATFORM=xcb on a Wayland session that has XWayland, because the window
//   places itself, moves itself when dragged and switches keyboard layouts, none of
//   which a Wayland client may do;
// - on GNOME and its kin, Qt's own GNOME theme instead of its GTK theme: the GTK theme
//   starts GTK, whose style sheets alone take a third of the start on a desktop, to
//   read a few settings that the window reads itself (applyDesktopLook). Qt picks its
//   theme by the desktop's name, so the name is hidden while Qt picks;
// - GDK_GL=disable and NO_AT_BRIDGE=1, for when GTK starts all the same (a theme the
//   user chose): GTK's display would load the OpenGL driver, though no GTK window is
//   ever made, and GTK would join the accessibility bus as an application of its own,
//   with no window, so that a screen reader would list the program twice.
// A variable the user has set is left as it is, and a theme the user named is used.
// restore() (or the destructor) puts every variable back once the application object
// exists, so that the programs the window starts (the browser, through xdg-open) get
// the user's environment.
class ToolkitStartEnvironment final
{
public:
    ToolkitStartEnvironment();
    ~ToolkitStartEnvironment();
    ToolkitStartEnvironment(const ToolkitStartEnvironment &) = delete;
    ToolkitStartEnvironment &operator=(const ToolkitStartEnvironment &) = delete;

    void restore();

    // Whether Qt starts with its GNOME theme in place of its GTK theme, so that the
    // window gives Qt the desktop's look itself.
    bool replacesGtkTheme() const { return m_replacesGtkTheme; }

private:
    struct Saved
    {
        const char *name;
        std::optional<QByteArray> value;
    };

    void setUnlessSet(const char *name, const QByteArray &value);
    void replace(const char *name, const QByteArray &value);

    QList<Saved> m_saved;
    bool m_replacesGtkTheme = false;
};

// Whether Qt, left to itself, would start its GTK theme: no theme named by the user,
// a desktop of those Qt gives the GTK theme first named in XDG_CURRENT_DESKTOP, and
// the theme's plugin installed where Qt looks for it.
bool qtWouldStartGtkTheme();

} // namespace Tarvolin
