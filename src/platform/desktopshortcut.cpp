// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopshortcut.h"

#include "window/desktopservices.h"
#include "platform/x11shortcutgrab.h"
#include "shortcut/shortcutkey.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace Tarvolin {

DesktopShortcut::DesktopShortcut(QWidget *window, DesktopServices &services,
                                 SettingRead readSetting, SettingWrite writeSetting,
                                 std::unique_ptr<ShortcutStore> store, ShortcutPlace place,
                                 QString command)
    : m_window(window)
    , m_services(services)
    , m_readSetting(std::move(readSetting))
    , m_writeSetting(std::move(writeSetting))
    , m_store(std::move(store))
    , m_place(place)
    , m_command(std::move(command))
{}

DesktopShortcut::~DesktopShortcut() = default;

void DesktopShortcut::start()
{
    const std::optional<QString> setting = m_readSetting();
    if (!m_store || !m_store->isAvailable()) {
        holdKeyItself(setting);
        return;
    }
    if (setting) {
        applySetting(*setting);
        if (!setting->trimmed().isEmpty())
            listen();
        followDesktop();
        return;
    }
    // Asked once the window shows, with the keyboard: a start at login shows nothing.
    if (m_window->isActiveWindow())
        QTimer::singleShot(0, this, &DesktopShortcut::offer);
    else
        m_window->installEventFilter(this);
}

bool DesktopShortcut::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowActivate) {
        m_window->removeEventFilter(this);
        // After the keys typed meanwhile, which the activation hands on as well.
        QTimer::singleShot(0, this, &DesktopShortcut::offer);
    }
    return false;
}

void DesktopShortcut::holdKeyItself(const std::optional<QString> &setting)
{
    const std::optional<QKeyCombination> key = setting ? parseShortcut(*setting) : DefaultShortcut;
    if (!key)
        return;
    m_grab = std::make_unique<X11ShortcutGrab>(*key);
    if (!m_grab->isGrabbed()) {
        m_grab.reset();
        return;
    }
    connect(m_grab.get(), &X11ShortcutGrab::pressed, this, &DesktopShortcut::pressed);
    connect(m_grab.get(), &X11ShortcutGrab::keysTyped, this, &DesktopShortcut::keysTyped);
}

// The line changed since the desktop's entry was made: the line wins. An empty line
// removes the entry; a line that names no shortcut leaves it as it is.
void DesktopShortcut::applySetting(const QString &setting)
{
    if (setting.trimmed().isEmpty()) {
        if (m_store->boundKey())
            m_store->unbind();
        return;
    }
    const std::optional<QKeyCombination> key = parseShortcut(setting);
    if (key && m_store->boundKey() != key)
        m_store->bind(*key, m_command);
}

void DesktopShortcut::offer()
{
    const bool accepted = m_services.askQuestion(m_window, QStringLiteral("Tarvolin"),
                                                 shortcutOfferText(DefaultShortcut, m_place));
    if (!accepted) {
        m_writeSetting(QString());
        return;
    }
    // Not kept when the desktop's settings refuse it: the next start asks again.
    if (!m_store->bind(DefaultShortcut, m_command))
        return;
    m_writeSetting(shortcutText(DefaultShortcut));
    listen();
    followDesktop();
}

void DesktopShortcut::listen()
{
    m_store->listen([this](const QByteArray &startupId) { emit pressed(startupId); });
}

// The key changed or removed in the desktop's settings becomes the line, which the
// shutdown writes: the next start then finds them alike, and a line changed by hand while
// the program did not run is the one that differs.
void DesktopShortcut::followDesktop()
{
    m_store->watch([this] {
        const std::optional<QKeyCombination> key = m_store->boundKey();
        const QString setting = key ? shortcutText(*key) : QString();
        const std::optional<QString> current = m_readSetting();
        if (current && parseShortcut(*current) == key)
            return;
        if (!current || *current != setting)
            m_writeSetting(setting);
    });
}

std::unique_ptr<DesktopShortcut> sessionShortcut(QWidget *window, DesktopServices &services,
                                                 DesktopShortcut::SettingRead readSetting,
                                                 DesktopShortcut::SettingWrite writeSetting)
{
    const ShortcutPlace place = shortcutPlaceFor(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    const QString command = shortcutCommand(QCoreApplication::applicationFilePath());
    return std::make_unique<DesktopShortcut>(window, services, std::move(readSetting),
                                             std::move(writeSetting),
                                             makeShortcutStore(place, command), place, command);
}

QString shortcutOfferText(QKeyCombination key, ShortcutPlace place)
{
    return QStringLiteral("Bring Tarvolin up from anywhere with %1?\n\n"
                          "The key goes into the desktop's keyboard shortcuts, where you can "
                          "change or remove it: %2.\n\n"
                          "Enter: yes. Esc: no (the key can be set later in settings.txt).")
        .arg(shortcutDisplayName(key), shortcutPlaceSettings(place));
}

} // namespace Tarvolin
