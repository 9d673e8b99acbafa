// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktoplookreader.h"

#include "platform/x11display.h"
#include "textfiles/textlistfile.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QSocketNotifier>
#include <QStyleHints>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace Tarvolin {

namespace {

// Far more than any desktop's settings; a larger property or file is not read.
constexpr long MaxSettingsBytes = 1 << 20;

// The settings come from the window that owns the screen's selection, read in one request and
// parsed here. No display, no owner, a failed read and unparsable data all end as empty settings,
// so the caller needs no error path.
XSettings desktopSettings()
{
    Display *display = applicationDisplay();
    if (!display)
        return {};
    // The selection's name ends in the screen's number: screen 0 gives _XSETTINGS_S0.
    const QByteArray selection = "_XSETTINGS_S" + QByteArray::number(DefaultScreen(display));
    const Window manager = XGetSelectionOwner(display, XInternAtom(display, selection, False));
    if (manager == None)
        return {};
    const Atom settingsAtom = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    // XGetWindowProperty counts its length in 32-bit units, so the limit of 1048576 bytes is
    // passed as 262144.
    unsigned char *data = nullptr;
    // The manager may go away meanwhile: a failed read is no settings.
    const int status =
        XGetWindowProperty(display, manager, settingsAtom, 0, MaxSettingsBytes / 4, False,
                           settingsAtom, &type, &format, &items, &after, &data);
    // Xlib allocated the data; taking it over before the checks frees it on the early return too.
    const std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    // Bytes left over mean a property above the limit, and a cut-off one is not parsed. Format 8
    // makes items a count of bytes, as the copy below needs.
    if (status != Success || type != settingsAtom || format != 8 || after != 0 || !data)
        return {};
    const QByteArray property(reinterpret_cast<const char *>(data), qsizetype(items));
    return parseXSettings(property).value_or(XSettings());
}

// An unset variable reads as an empty string, which is no absolute path, so it takes the same
// fallback as a relative one.
QString configHome()
{
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(home) ? home : QDir::homePath() + QStringLiteral("/.config");
}

// Keeps the listed order, which is the order of importance. "/a:rel::/b" gives /a and /b; /etc/xdg
// stands in only when nothing usable is left.
QStringList configDirs()
{
    QStringList dirs;
    const QStringList listed =
        qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    for (const QString &dir : listed)
        if (QDir::isAbsolutePath(dir))
            dirs << dir;
    return dirs.isEmpty() ? QStringList{QStringLiteral("/etc/xdg")} : dirs;
}

// GTK's settings.ini files, the most important first: the user's, then the system's.
QList<QHash<QByteArray, QByteArray>> gtkSettingsFiles()
{
    QStringList paths{configHome() + QStringLiteral("/gtk-3.0/settings.ini")};
    for (const QString &dir : configDirs())
        paths << dir + QStringLiteral("/gtk-3.0/settings.ini");
    paths << QStringLiteral("/etc/gtk-3.0/settings.ini");
    QList<QHash<QByteArray, QByteArray>> files;
    for (const QString &path : std::as_const(paths)) {
        // Caught inside the loop, so a missing file drops out alone. The result can be shorter
        // than paths: an index in it does not tell which path it came from.
        try {
            files << parseGtkSettingsIni(readRegularFile(path, MaxSettingsBytes));
        } catch (const TextFileError &) {
            // Missing or unreadable: GTK goes on without it too.
        }
    }
    return files;
}

} // namespace

// Keeps nothing between calls, so the follower can call it again after each change.
DesktopLook readDesktopLook()
{
    return desktopLook(desktopSettings(), gtkSettingsFiles(), qgetenv("GTK_THEME"));
}

void applyDesktopLook(const DesktopLook &look)
{
    // Static, so the palette is taken once, before the first setPalette below replaces it. Read on
    // each call, it would be the dark one after a dark theme, and the way back to light would be
    // lost.
    static const QPalette lightPalette = QGuiApplication::palette();
    QApplication::setFont(desktopFont(look.fontName));
    QApplication::setPalette(look.dark ? darkDesktopPalette() : lightPalette);
    QStyleHints *hints = QGuiApplication::styleHints();
    hints->setCursorFlashTime(look.cursorFlashTime);
    hints->setMouseDoubleClickInterval(look.doubleClickInterval);
    hints->setStartDragDistance(look.startDragDistance);
    hints->setMousePressAndHoldInterval(look.pressAndHoldInterval);
    QIcon::setThemeName(look.iconTheme);
    QIcon::setFallbackThemeName(look.fallbackIconTheme);
}

// Without a connection the follower stays idle: no notifier is made and the timer never starts.
DesktopLookFollower::DesktopLookFollower(QObject *parent)
    : QObject(parent)
    , m_display(connectionOfItsOwn())
{
    if (!m_display)
        return;
    Display *display = m_display.get();
    const QByteArray selection = "_XSETTINGS_S" + QByteArray::number(DefaultScreen(display));
    // With False the atoms are created if need be, so this also works before any settings service
    // has run.
    m_selectionAtom = XInternAtom(display, selection, False);
    m_settingsAtom = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    m_managerAtom = XInternAtom(display, "MANAGER", False);
    // A new service announces itself to the root window's structure listeners.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
    // Needs the selection atom from above.
    watchService();
    // A burst of changes (a theme switch sets several settings) is applied once.
    m_apply.setSingleShot(true);
    // Each start() begins the wait anew: changes at 0, 20 and 40 ms are applied once, at about 90
    // ms.
    m_apply.setInterval(50);
    connect(&m_apply, &QTimer::timeout, this, [] { applyDesktopLook(readDesktopLook()); });
    m_notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DesktopLookFollower::readEvents);
    XFlush(display);
}

DesktopLookFollower::~DesktopLookFollower() = default;

// Run at construction and again for each service that announces itself.
void DesktopLookFollower::watchService()
{
    Display *display = m_display.get();
    // The owner may vanish between the two requests, and Xlib's default handler would end the
    // program on the resulting BadWindow.
    const ErrorsIgnored errorsIgnored;
    m_service = XGetSelectionOwner(display, m_selectionAtom);
    if (m_service != None)
        XSelectInput(display, m_service, PropertyChangeMask | StructureNotifyMask);
    // Waits for the server's replies, so that an error arrives while errorsIgnored is still in
    // scope.
    XSync(display, False);
}

void DesktopLookFollower::readEvents()
{
    Display *display = m_display.get();
    // Emptied completely: the notifier watches the socket only and would not fire for events Xlib
    // has already moved into its queue.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == PropertyNotify && event.xproperty.window == m_service &&
            event.xproperty.atom == m_settingsAtom) {
            m_apply.start();
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == m_service) {
            // The look stays as last applied until a new service announces itself.
            m_service = None;
        } else if (event.type == ClientMessage && event.xclient.message_type == m_managerAtom &&
                   static_cast<unsigned long>(event.xclient.data.l[1]) == m_selectionAtom) {
            // Managers of other selections send the same message; data.l[1] names the selection,
            // so only this screen's settings service gets here.
            watchService();
            m_apply.start();
        }
    }
}

} // namespace Tarvolin
