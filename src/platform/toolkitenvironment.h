#pragma once

#include <QByteArray>
#include <QList>

namespace Tarvolin {

// The environment the toolkit starts in. Some choices can only be made through
// variables that the toolkit reads once, as the application object is made:
// - QT_QPA_PLATFORM=xcb on a Wayland session that has XWayland, because the window
//   places itself, moves itself when dragged and switches keyboard layouts, none of
//   which a Wayland client may do;
// - GDK_GL=disable, because Qt's GTK theme (loaded on GNOME and its kin for the
//   desktop's font, colours and icons) starts GTK's display, which would load the
//   OpenGL driver, though no GTK window is ever made: that is a third of the start on
//   a desktop, and tens of megabytes;
// - NO_AT_BRIDGE=1, because GTK, started by that theme, would join the accessibility
//   bus as an application of its own, with no window: a screen reader would list the
//   program twice. Qt's own bridge tells about the window.
// A variable the user has set is left as it is. restore() (or the destructor) takes
// back what was set, once the application object exists, so that the programs the
// window starts (the browser, through xdg-open) get the user's environment.
class ToolkitStartEnvironment final
{
public:
    ToolkitStartEnvironment();
    ~ToolkitStartEnvironment();
    ToolkitStartEnvironment(const ToolkitStartEnvironment &) = delete;
    ToolkitStartEnvironment &operator=(const ToolkitStartEnvironment &) = delete;

    void restore();

private:
    void setUnlessSet(const char *name, const QByteArray &value);

    QList<const char *> m_set;
};

} // namespace Tarvolin
