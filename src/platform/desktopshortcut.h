// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyboard/typedkey.h"
#include "platform/shortcutstore.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Tarvolin {

class DesktopServices;
class X11ShortcutGrab;

// The key that brings the window up from anywhere, as the line "Shortcut=" of settings.txt
// names it (Super+J while there is none). Where the desktop keeps shortcuts in its own
// settings, the key goes there: the first start that shows the window offers it once, in
// a box that names the key and where to change it, and the answer becomes the line (the
// key, or empty when declined); later starts bring the desktop's entry in line with a
// changed line, and a change made in the desktop's settings while the window runs
// becomes the line. Elsewhere the window holds the key itself, without asking. A line that
// names no key a shortcut may be (a letter alone) sets nothing.
class DesktopShortcut final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShortcut)

public:
    using SettingRead = std::function<std::optional<QString>()>;
    using SettingWrite = std::function<void(const QString &)>;

    // store: the desktop's settings, or null where there are none; command: what the
    // desktop's entry runs.
    DesktopShortcut(QWidget *window, DesktopServices &services, SettingRead readSetting,
                    SettingWrite writeSetting, std::unique_ptr<ShortcutStore> store,
                    ShortcutPlace place, QString command);
    ~DesktopShortcut() override;

    // Sets the key up; call once settings.txt was read.
    void start();

    // The key the window holds itself, if any.
    bool holdsKeyItself() const { return m_grab != nullptr; }

signals:
    // The key was pressed, where the window holds it or the desktop tells the running
    // program (KDE Plasma); startupId carries the press's time.
    void pressed(const QByteArray &startupId);
    // The keys typed after that press, before the window had the keyboard.
    void keysTyped(const QList<TypedKey> &keys);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void holdKeyItself(const std::optional<QString> &setting);
    void applySetting(const QString &setting);
    void offer();
    void listen();
    void followDesktop();

    QWidget *m_window;
    DesktopServices &m_services;
    SettingRead m_readSetting;
    SettingWrite m_writeSetting;
    std::unique_ptr<ShortcutStore> m_store;
    ShortcutPlace m_place;
    QString m_command;
    std::unique_ptr<X11ShortcutGrab> m_grab;
};

// The key of this session, kept where its desktop (XDG_CURRENT_DESKTOP) keeps shortcuts, for
// an entry that runs this program as it was started.
std::unique_ptr<DesktopShortcut> sessionShortcut(QWidget *window, DesktopServices &services,
                                                 DesktopShortcut::SettingRead readSetting,
                                                 DesktopShortcut::SettingWrite writeSetting);

// The text of the box that offers key on place's desktop.
QString shortcutOfferText(QKeyCombination key, ShortcutPlace place);

} // namespace Tarvolin
