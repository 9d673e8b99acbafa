// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkitenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QtGlobal>

namespace Tarvolin {

namespace {

// The desktops for which Qt tries its GTK theme first.
bool isGtkDesktop(const QByteArray &name)
{
    // Written in capitals because the name is converted before the comparison, so "Cinnamon" with
    // its "X-" prefix matches in any case.
    static const QByteArrayList gtkDesktops{"GNOME", "X-CINNAMON", "UNITY", "MATE", "XFCE", "LXDE"};
    return gtkDesktops.contains(name.toUpper());
}

bool gtkThemePluginInstalled()
{
    // Folders from the variable come first, then Qt's own plugin folder. Skipping empty parts
    // matters: an empty folder would turn the path tested below into one at the file system's
    // root.
    QStringList folders =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const QString &folder : std::as_const(folders)) {
        if (QFileInfo::exists(folder + QStringLiteral("/platformthemes/libqgtk3.so")))
            return true;
    }
    return false;
}

} // namespace

bool qtWouldStartGtkTheme()
{
    // A theme variable that is set but empty also counts as the user's choice here, as it does in
    // setUnlessSet.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME") ||
        !QGuiApplication::desktopSettingsAware())
        return false;
    // The variable is a colon-separated list and one match anywhere in it is enough:
    // "ubuntu:GNOME" matches through its second name. The plugin is looked for on disk only after
    // a match.
    const QByteArrayList desktops = qgetenv("XDG_CURRENT_DESKTOP").split(':');
    return std::any_of(desktops.cbegin(), desktops.cend(), isGtkDesktop) &&
           gtkThemePluginInstalled();
}

ToolkitStartEnvironment::ToolkitStartEnvironment()
{
    // Needs both displays: WAYLAND_DISPLAY marks the Wayland session and DISPLAY the X server that
    // xcb would connect to.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        setUnlessSet("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    // The window reads the desktop's settings from X11, where GTK reads them too.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Read after the step above, so an xcb chosen there counts. With both displays and no user
    // choice this is true; with QT_QPA_PLATFORM=wayland set by the user it is false and the theme
    // stays alone. The second half covers a plain X11 session, where nothing was set.
    const bool onX11 = platform.startsWith("xcb") ||
                       (platform.isEmpty() && !qEnvironmentVariableIsEmpty("DISPLAY") &&
                        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    // The question must be asked before the two replacements: once QT_QPA_PLATFORMTHEME is set,
    // qtWouldStartGtkTheme() answers false.
    if (onX11 && qtWouldStartGtkTheme()) {
        m_replacesGtkTheme = true;
        replace("QT_QPA_PLATFORMTHEME", QByteArrayLiteral("gnome"));
        // A name of no desktop Qt knows, so that Qt tries no theme plugin for it.
        replace("XDG_CURRENT_DESKTOP", QByteArrayLiteral("X-Tarvolin"));
    }
    setUnlessSet("GDK_GL", QByteArrayLiteral("disable"));
    setUnlessSet("NO_AT_BRIDGE", QByteArrayLiteral("1"));
}

ToolkitStartEnvironment::~ToolkitStartEnvironment()
{
    restore();
}

void ToolkitStartEnvironment::restore()
{
    for (const Saved &saved : std::as_const(m_saved)) {
        // An empty saved value and no value differ: the first is put back as an empty variable,
        // the second removes the variable again.
        if (saved.value)
            qputenv(saved.name, *saved.value);
        else
            qunsetenv(saved.name);
    }
    // Makes a second call do nothing, so the destructor after an explicit restore() does not
    // overwrite changes made to the environment in between.
    m_saved.clear();
}

void ToolkitStartEnvironment::setUnlessSet(const char *name, const QByteArray &value)
{
    // Set but empty counts as set: the user chose that.
    if (!qEnvironmentVariableIsSet(name))
        replace(name, value);
}

void ToolkitStartEnvironment::replace(const char *name, const QByteArray &value)
{
    // The old value is saved before it is overwritten. Only the pointer to the name is kept, so
    // names must outlive this object, as string literals do.
    m_saved.append(
        {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    qputenv(name, value);
}

} // namespace Tarvolin
