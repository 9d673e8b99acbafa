// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shortcutstore.h"

#include "shortcut/shortcutkey.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <algorithm>

namespace Tarvolin {

namespace {

// How long one call of gsettings may take; a settings service that does not answer
// leaves the key unset rather than the window hanging.
constexpr int ToolLimitMs = 3000;

struct GSettingsLayout
{
    QString listSchema;  // the schema whose key lists the custom entries
    QString listKey;     // that key; empty when the desktop finds entries by their path
    QString listPath;    // that key's path in dconf
    bool listsPaths;     // the list holds whole paths, else the entries' names
    QString entrySchema; // the relocatable schema of one entry
    QString entryBase;   // the folder of the entries' paths
    QString commandKey;  // the entry's key for the command
    bool bindingIsList;  // the binding is a list of accelerators ("as"), else one ("s")
};

// The entry is named after the program, so that the desktop lists it as "Tarvolin".
const QString EntryName = QStringLiteral("tarvolin");

std::optional<GSettingsLayout> layoutOf(ShortcutPlace place)
{
    switch (place) {
    case ShortcutPlace::Gnome:
        return GSettingsLayout{
            QStringLiteral("org.gnome.settings-daemon.plugins.media-keys"),
            QStringLiteral("custom-keybindings"),
            QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings"),
            true,
            QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding"),
            QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/"),
            QStringLiteral("command"),
            false};
    case ShortcutPlace::Cinnamon:
        return GSettingsLayout{
            QStringLiteral("org.cinnamon.desktop.keybindings"),
            QStringLiteral("custom-list"),
            QStringLiteral("/org/cinnamon/desktop/keybindings/custom-list"),
            false,
            QStringLiteral("org.cinnamon.desktop.keybindings.custom-keybinding"),
            QStringLiteral("/org/cinnamon/desktop/keybindings/custom-keybindings/"),
            QStringLiteral("command"),
            true};
    case ShortcutPlace::Mate:
        return GSettingsLayout{QString(),
                               QString(),
                               QString(),
                               false,
                               QStringLiteral("org.mate.control-center.keybinding"),
                               QStringLiteral("/org/mate/desktop/keybindings/"),
                               QStringLiteral("action"),
                               false};
    case ShortcutPlace::Xfce:
    case ShortcutPlace::Plasma:
    case ShortcutPlace::OwnGrab:
        break;
    }
    return std::nullopt;
}

// What program printed, or nothing when it failed or took too long.
std::optional<QString> runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForFinished(ToolLimitMs)) {
        process.kill();
        process.waitForFinished(ToolLimitMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Calls a function when a settings service announces a change under one of the given
// paths (dconf's keys, xfconf's properties), or of a folder that holds one.
class ChangeRelay final : public QObject
{
    Q_OBJECT

public:
    ChangeRelay(QStringList watched, std::function<void()> action)
        : m_watched(std::move(watched))
        , m_action(std::move(action))
    {}

public slots:
    // dconf: the written keys, each relative to prefix (an empty one is prefix itself).
    void dconfNotified(const QString &prefix, const QStringList &changes, const QString &)
    {
        for (const QString &change : changes.isEmpty() ? QStringList{QString()} : changes) {
            if (concerns(prefix + change)) {
                m_action();
                return;
            }
        }
    }

    // kglobalaccel: the keys of an action changed, its identifier (component first) first.
    void kglobalaccelChanged(const QDBusMessage &message)
    {
        const QVariantList arguments = message.arguments();
        if (!arguments.isEmpty() && m_watched.contains(arguments.at(0).toStringList().value(0)))
            m_action();
    }

    // xfconf: a property changed or removed, the channel and the property first.
    void xfconfNotified(const QDBusMessage &message)
    {
        const QVariantList arguments = message.arguments();
        if (arguments.size() >= 2 &&
            arguments.at(0).toString() == QLatin1StringView("xfce4-keyboard-shortcuts") &&
            concerns(arguments.at(1).toString()))
            m_action();
    }

private:
    bool concerns(const QString &path) const
    {
        return std::any_of(m_watched.cbegin(), m_watched.cend(), [&path](const QString &watched) {
            return path.startsWith(watched) || watched.startsWith(path);
        });
    }

    QStringList m_watched;
    std::function<void()> m_action;
};

// A GVariant text of a string ('...') as gsettings writes and reads it.
QString variantString(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\\', QLatin1StringView("\\\\"));
    quoted.replace(u'\'', QLatin1StringView("\\'"));
    return u'\'' + quoted + u'\'';
}

QString variantStringList(const QStringList &items)
{
    if (items.isEmpty())
        return QStringLiteral("@as []");
    QStringList quoted;
    for (const QString &item : items)
        quoted.append(variantString(item));
    return u'[' + quoted.join(QLatin1StringView(", ")) + u']';
}

// The strings of a GVariant text of a string or a list of strings, as gsettings prints
// them ('a', ['a', "b"], @as []); quotes of either kind, with backslash escapes.
QStringList variantStrings(const QString &text)
{
    QStringList items;
    QString current;
    QChar quote;
    bool escaped = false;
    for (const QChar c : text) {
        if (quote.isNull()) {
            if (c == u'\'' || c == u'"')
                quote = c;
            continue;
        }
        if (escaped) {
            current += c;
            escaped = false;
        } else if (c == u'\\') {
            escaped = true;
        } else if (c == quote) {
            items.append(current);
            current.clear();
            quote = QChar();
        } else {
            current += c;
        }
    }
    return items;
}

class GSettingsStore final : public ShortcutStore
{
public:
    explicit GSettingsStore(GSettingsLayout layout)
        : m_layout(std::move(layout))
    {}

    bool isAvailable() override
    {
        const std::optional<QString> schemas = run({QStringLiteral("list-relocatable-schemas")});
        return schemas && schemas->split(u'\n').contains(m_layout.entrySchema);
    }

    std::optional<QKeyCombination> boundKey() override
    {
        if (!m_layout.listKey.isEmpty() && !listed().contains(listItem()))
            return std::nullopt;
        const std::optional<QString> binding =
            run({QStringLiteral("get"), entry(), QStringLiteral("binding")});
        if (!binding)
            return std::nullopt;
        const QStringList accelerators = variantStrings(*binding);
        for (const QString &accelerator : accelerators) {
            if (const auto key = parseGtkAccelerator(accelerator))
                return key;
        }
        return std::nullopt;
    }

    bool bind(QKeyCombination key, const QString &command) override
    {
        const QString accelerator = gtkAccelerator(key);
        const QString binding =
            m_layout.bindingIsList ? variantStringList({accelerator}) : variantString(accelerator);
        if (!set(entry(), QStringLiteral("name"), variantString(QStringLiteral("Tarvolin"))) ||
            !set(entry(), m_layout.commandKey, variantString(command)) ||
            !set(entry(), QStringLiteral("binding"), binding))
            return false;
        if (m_layout.listKey.isEmpty())
            return true;
        QStringList items = listed();
        if (items.contains(listItem()))
            return true;
        items.append(listItem());
        return set(m_layout.listSchema, m_layout.listKey, variantStringList(items));
    }

    void unbind() override
    {
        if (!m_layout.listKey.isEmpty()) {
            QStringList items = listed();
            if (items.removeAll(listItem()) > 0)
                set(m_layout.listSchema, m_layout.listKey, variantStringList(items));
        }
        for (const QString &key :
             {QStringLiteral("name"), m_layout.commandKey, QStringLiteral("binding")})
            run({QStringLiteral("reset"), entry(), key});
    }

    // dconf's service announces each write to the user's settings, whoever made it.
    void watch(std::function<void()> changed) override
    {
        QStringList watched{path()};
        if (!m_layout.listPath.isEmpty())
            watched.append(m_layout.listPath);
        m_relay = std::make_unique<ChangeRelay>(watched, std::move(changed));
        QDBusConnection::sessionBus().connect(
            QString(), QStringLiteral("/ca/desrt/dconf/Writer/user"),
            QStringLiteral("ca.desrt.dconf.Writer"), QStringLiteral("Notify"), m_relay.get(),
            SLOT(dconfNotified(QString, QStringList, QString)));
    }

private:
    QString path() const { return m_layout.entryBase + EntryName + u'/'; }
    QString entry() const { return m_layout.entrySchema + u':' + path(); }
    QString listItem() const { return m_layout.listsPaths ? path() : EntryName; }

    QStringList listed()
    {
        const std::optional<QString> list =
            run({QStringLiteral("get"), m_layout.listSchema, m_layout.listKey});
        return list ? variantStrings(*list) : QStringList();
    }

    bool set(const QString &schema, const QString &key, const QString &value)
    {
        return run({QStringLiteral("set"), schema, key, value}).has_value();
    }

    static std::optional<QString> run(const QStringList &arguments)
    {
        return runTool(QStringLiteral("gsettings"), arguments);
    }

    GSettingsLayout m_layout;
    std::unique_ptr<ChangeRelay> m_relay;
};

// Xfce's keyboard shortcuts, in the xfconf channel xfce4-keyboard-shortcuts: each command
// is a property /commands/custom/<accelerator> whose value is the command line. Xfce reads
// the custom branch only once it is marked as overriding the defaults, which its settings
// daemon does at the first login by copying the defaults there; before that, this store
// does the same, so that adding the key never takes the default shortcuts away.
class XfconfStore final : public ShortcutStore
{
public:
    explicit XfconfStore(QString command)
        : m_command(std::move(command))
    {}

    bool isAvailable() override { return run({QStringLiteral("--version")}).has_value(); }

    std::optional<QKeyCombination> boundKey() override
    {
        const std::optional<QString> property = ownProperty();
        if (!property)
            return std::nullopt;
        return parseGtkAccelerator(property->mid(CustomBranch.size() + 1));
    }

    bool bind(QKeyCombination key, const QString &command) override
    {
        m_command = command;
        const QString property = CustomBranch + u'/' + gtkAccelerator(key);
        const std::optional<QString> taken = get(property);
        if (taken)
            return *taken == command;
        if (!makeCustomBranch())
            return false;
        unbind();
        return run({QStringLiteral("-c"), Channel, QStringLiteral("-p"), property,
                    QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("string"),
                    QStringLiteral("-s"), command})
            .has_value();
    }

    void unbind() override
    {
        if (const std::optional<QString> property = ownProperty())
            run({QStringLiteral("-c"), Channel, QStringLiteral("-p"), *property,
                 QStringLiteral("-r"), QStringLiteral("-R")});
    }

    // xfconfd announces each change of a property, and each removal.
    void watch(std::function<void()> changed) override
    {
        m_relay =
            std::make_unique<ChangeRelay>(QStringList{CustomBranch + u'/'}, std::move(changed));
        const QString path = QStringLiteral("/org/xfce/Xfconf");
        const QString interface = QStringLiteral("org.xfce.Xfconf");
        QDBusConnection::sessionBus().connect(QString(), path, interface,
                                              QStringLiteral("PropertyChanged"), m_relay.get(),
                                              SLOT(xfconfNotified(QDBusMessage)));
        QDBusConnection::sessionBus().connect(QString(), path, interface,
                                              QStringLiteral("PropertyRemoved"), m_relay.get(),
                                              SLOT(xfconfNotified(QDBusMessage)));
    }

private:
    static inline const QString Channel = QStringLiteral("xfce4-keyboard-shortcuts");
    static inline const QString CustomBranch = QStringLiteral("/commands/custom");
    static inline const QString DefaultBranch = QStringLiteral("/commands/default");

    // The properties of a branch and their values, as xfconf-query lists them.
    QList<std::pair<QString, QString>> properties(const QString &branch)
    {
        QList<std::pair<QString, QString>> found;
        const std::optional<QString> listing =
            run({QStringLiteral("-c"), Channel, QStringLiteral("-p"), branch, QStringLiteral("-l"),
                 QStringLiteral("-v")});
        if (!listing)
            return found;
        for (const QString &line : listing->split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype gap = line.indexOf(u' ');
            if (gap > 0)
                found.append({line.left(gap), line.mid(gap).trimmed()});
        }
        return found;
    }

    std::optional<QString> ownProperty()
    {
        for (const auto &[property, value] : properties(CustomBranch)) {
            if (value == m_command && !property.endsWith(u"/override"))
                return property;
        }
        return std::nullopt;
    }

    std::optional<QString> get(const QString &property)
    {
        return run({QStringLiteral("-c"), Channel, QStringLiteral("-p"), property});
    }

    bool makeCustomBranch()
    {
        const QString override = CustomBranch + QStringLiteral("/override");
        if (get(override) == QStringLiteral("true"))
            return true;
        for (const auto &[property, value] : properties(DefaultBranch)) {
            const bool flag = property.endsWith(u"/startup-notify");
            run({QStringLiteral("-c"), Channel, QStringLiteral("-p"),
                 CustomBranch + property.mid(DefaultBranch.size()), QStringLiteral("-n"),
                 QStringLiteral("-t"), flag ? QStringLiteral("bool") : QStringLiteral("string"),
                 QStringLiteral("-s"), value});
        }
        return run({QStringLiteral("-c"), Channel, QStringLiteral("-p"), override,
                    QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("bool"),
                    QStringLiteral("-s"), QStringLiteral("true")})
            .has_value();
    }

    static std::optional<QString> run(const QStringList &arguments)
    {
        return runTool(QStringLiteral("xfconf-query"), arguments);
    }

    QString m_command;
    std::unique_ptr<ChangeRelay> m_relay;
};

// KDE Plasma's global shortcuts, kept by kglobalaccel (inside KWin since Plasma 6), on the
// session bus: the program registers an action of its own, which System Settings lists
// under "Tarvolin", and the service tells the running program of each press.
class KGlobalAccelStore final : public QObject, public ShortcutStore
{
    Q_OBJECT

public:
    bool isAvailable() override
    {
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        return bus && (bus->isServiceRegistered(Service).value() ||
                       bus->activatableServiceNames().value().contains(Service));
    }

    std::optional<QKeyCombination> boundKey() override
    {
        const QDBusReply<QList<int>> keys = call(QStringLiteral("shortcut"), {actionId()});
        if (!keys.isValid() || keys.value().isEmpty() || keys.value().first() == 0)
            return std::nullopt;
        return QKeyCombination::fromCombined(keys.value().first());
    }

    bool bind(QKeyCombination key, const QString &) override
    {
        if (call(QStringLiteral("doRegister"), {actionId()}).type() == QDBusMessage::ErrorMessage)
            return false;
        // The key as given, not one kept from an earlier run.
        const QDBusReply<QList<int>> set =
            call(QStringLiteral("setShortcut"),
                 {actionId(), QVariant::fromValue(QList<int>{key.toCombined()}),
                  uint(SetPresent | NoAutoloading)});
        return set.isValid();
    }

    void unbind() override { call(QStringLiteral("unregister"), {Component, Action}); }

    void listen(std::function<void(const QByteArray &)> pressed) override
    {
        m_pressed = std::move(pressed);
        // Marks the action as held by a running program, with the key kept for it.
        call(QStringLiteral("doRegister"), {actionId()});
        call(QStringLiteral("setShortcut"),
             {actionId(), QVariant::fromValue(QList<int>()), uint(SetPresent)});
        QDBusConnection::sessionBus().connect(Service, QStringLiteral("/component/") + Component,
                                              QStringLiteral("org.kde.kglobalaccel.Component"),
                                              QStringLiteral("globalShortcutPressed"), this,
                                              SLOT(shortcutPressed(QString, QString, qlonglong)));
    }

    // kglobalaccel announces each change of an action's keys, made in System Settings too.
    void watch(std::function<void()> changed) override
    {
        m_relay = std::make_unique<ChangeRelay>(QStringList{Component}, std::move(changed));
        QDBusConnection::sessionBus().connect(
            Service, QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"),
            QStringLiteral("yourShortcutGotChanged"), m_relay.get(),
            SLOT(kglobalaccelChanged(QDBusMessage)));
    }

private slots:
    void shortcutPressed(const QString &component, const QString &action, qlonglong timestamp)
    {
        if (component == Component && action == Action && m_pressed)
            m_pressed(QByteArrayLiteral("tarvolin-shortcut_TIME") + QByteArray::number(timestamp));
    }

private:
    // kglobalaccel's flags of setShortcut.
    static constexpr uint SetPresent = 2;
    static constexpr uint NoAutoloading = 4;
    static inline const QString Service = QStringLiteral("org.kde.kglobalaccel");
    static inline const QString Component = QStringLiteral("tarvolin");
    static inline const QString Action = QStringLiteral("summon");

    // The program's action: its names for the service, then for the user.
    static QStringList actionId()
    {
        return {Component, Action, QStringLiteral("Tarvolin"), QStringLiteral("Bring Tarvolin up")};
    }

    static QDBusMessage call(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(Service, QStringLiteral("/kglobalaccel"),
                                           QStringLiteral("org.kde.KGlobalAccel"), method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, ToolLimitMs);
    }

    std::function<void(const QByteArray &)> m_pressed;
    std::unique_ptr<ChangeRelay> m_relay;
};

} // namespace

std::unique_ptr<ShortcutStore> makeShortcutStore(ShortcutPlace place, const QString &command)
{
    if (place == ShortcutPlace::Plasma)
        return std::make_unique<KGlobalAccelStore>();
    if (place == ShortcutPlace::Xfce)
        return std::make_unique<XfconfStore>(command);
    if (const auto layout = layoutOf(place))
        return std::make_unique<GSettingsStore>(*layout);
    return nullptr;
}

} // namespace Tarvolin

#include "shortcutstore.moc"
