// SPDX-License-Identifier: GPL-3.0-or-later
// The window half of the program: the toolkit, the desktop, the one window, and the
// answer to later starts on the same file folder.
#include "keyboard/composefile.h"
#include "platform/desktoplookreader.h"
#include "platform/desktopshortcut.h"
#include "platform/instanceserver.h"
#include "platform/sessionend.h"
#include "platform/systemdesktopservices.h"
#include "platform/toolkitenvironment.h"
#include "platform/typeahead.h"
#include "platform/x11activation.h"
#include "window/tform1.h"
#include "windowmodule/residentwindow.h"
#include "windowmodule/windowentry.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

// settings.txt is the program's only configuration: Qt's own user settings (the
// colour dialog's custom colours) go nowhere, so they last for the run only.
void keepQtSettingsInMemory()
{
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

// The program's picture at each size the module holds, as plain pixels: an image file
// would have Qt try every image format plugin of the system on it, at every start.
QIcon windowIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 64, 128}) {
        QFile file(QStringLiteral(":/icons/tarvolin-%1.rgba").arg(size));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray pixels = file.readAll();
        if (pixels.size() != qsizetype(size) * size * 4)
            continue;
        const QImage image(reinterpret_cast<const uchar *>(pixels.constData()), size, size,
                           size * 4, QImage::Format_RGBA8888);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Runs action once, in the event loop's turn after the window's next event of a type
// (an UpdateRequest: the next frame is drawn; a WindowActivate: it has the keyboard).
class AfterNextEvent final : public QObject
{
public:
    AfterNextEvent(QWidget *window, QEvent::Type type, std::function<void()> action)
        : QObject(window)
        , m_type(type)
        , m_action(std::move(action))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_action();
                deleteLater();
            });
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_action;
};

// The first key's own work (Qt reads the compose table then) is done ahead, once the
// finished start-up is on the screen and the window has the keyboard: Qt hands keys to
// the compose table only while a window of the program is active, and the user has not
// typed yet.
void prepareKeyInputAhead(QWidget *form)
{
    new AfterNextEvent(form, QEvent::UpdateRequest, [form] {
        const auto prepare = [form] { Tarvolin::prepareX11KeyInput(form->winId()); };
        if (form->isActiveWindow())
            prepare();
        else
            new AfterNextEvent(form, QEvent::WindowActivate, prepare);
    });
}

// The toolkit ends the program with abort(), and a core dump, when it cannot open the
// display (an X server that is gone, or not this user's); this says so in one line and
// ends with status 1 instead, while the toolkit starts.
class ToolkitStartFailure final
{
public:
    ToolkitStartFailure() { s_previous = qInstallMessageHandler(handle); }
    ~ToolkitStartFailure() { qInstallMessageHandler(s_previous); }
    ToolkitStartFailure(const ToolkitStartFailure &) = delete;
    ToolkitStartFailure &operator=(const ToolkitStartFailure &) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Said in the line below, with what follows from it ("could not load the platform
        // plugin"), and not twice.
        s_noDisplay =
            s_noDisplay || message.startsWith(QLatin1String("could not connect to display"));
        if (type != QtFatalMsg) {
            if (!s_noDisplay && s_previous)
                s_previous(type, context, message);
            return;
        }
        const QByteArray display = qgetenv("DISPLAY");
        if (s_noDisplay)
            std::fprintf(stderr, "tarvolin: cannot open the display %s\n", display.constData());
        else
            std::fprintf(stderr, "tarvolin: cannot show the window: %s\n",
                         message.section(u'\n', 0, 0).toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(1);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline bool s_noDisplay = false;
};

} // namespace

extern "C" int tarvolinRunWindow(int argc, char *argv[], const char *fileFolder,
                                 const char *manualPath, int summonSocket,
                                 Tarvolin::KeyboardGrab *keyboardGrab, bool hidden)
{
    // Before the toolkit's input method can read a compose table that would block it.
    Tarvolin::keepComposeFileRegular();
    Tarvolin::ToolkitStartEnvironment toolkitEnvironment;
    std::optional<ToolkitStartFailure> startFailure(std::in_place);
    QApplication application(argc, argv);
    startFailure.reset();
    toolkitEnvironment.restore();
    std::optional<Tarvolin::DesktopLookFollower> desktopLook;
    if (toolkitEnvironment.replacesGtkTheme()) {
        Tarvolin::applyDesktopLook(Tarvolin::readDesktopLook());
        desktopLook.emplace();
    }
    keepQtSettingsInMemory();
    QApplication::setWindowIcon(windowIcon());
    Tarvolin::SystemDesktopServices services;
    Tarvolin::TForm1 form(services, QString::fromLocal8Bit(fileFolder));
    form.setManualPath(QString::fromLocal8Bit(manualPath));
    Tarvolin::InstanceServer summons(summonSocket);
    QObject::connect(
        &summons, &Tarvolin::InstanceServer::summoned, &form,
        [&form](const QByteArray &startupId) { Tarvolin::summonWindow(form, startupId); });
    // From the close on, a later start waits for this process to end and starts anew.
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &summons,
                     &Tarvolin::InstanceServer::stop);
    // The keys typed while the program started follow the start-up's own steps.
    Tarvolin::TypeaheadKeys typeahead(&form, keyboardGrab);
    QObject::connect(&form, &Tarvolin::TForm1::startupFinished, &typeahead,
                     &Tarvolin::TypeaheadKeys::windowReady);
    QObject::connect(&form, &Tarvolin::TForm1::startupFinished, &form,
                     [&form] { prepareKeyInputAhead(&form); });
    // Keys typed before the window could take them reach it one way, replayTypedKeys: this
    // start's own and those a later start held.
    QObject::connect(&typeahead, &Tarvolin::TypeaheadKeys::keysTyped, &form,
                     &Tarvolin::TForm1::replayTypedKeys);
    QObject::connect(&summons, &Tarvolin::InstanceServer::keysTyped, &form,
                     &Tarvolin::TForm1::replayTypedKeys);
    // The key that brings the window up: its own press summons it as a later start does.
    const auto shortcut = Tarvolin::sessionShortcut(
        &form, services, [&form] { return form.shortcutSetting(); },
        [&form](const QString &keys) { form.setShortcutSetting(keys); });
    QObject::connect(&form, &Tarvolin::TForm1::startupFinished, shortcut.get(),
                     &Tarvolin::DesktopShortcut::start);
    QObject::connect(shortcut.get(), &Tarvolin::DesktopShortcut::pressed, &summons,
                     &Tarvolin::InstanceServer::summoned);
    QObject::connect(shortcut.get(), &Tarvolin::DesktopShortcut::keysTyped, &form,
                     &Tarvolin::TForm1::replayTypedKeys);
    // Every end of the run but the close: the session's end, a signal, a lost display.
    // A file the run's end could not write makes the exit status 1.
    Tarvolin::SessionEnd sessionEnd([&form] { form.saveForSessionEnd(); },
                                    [&form] { return form.endRun(); });
    // A later start that comes while a signal ends the run waits for this process to end.
    QObject::connect(&sessionEnd, &Tarvolin::SessionEnd::endRequested, &summons,
                     &Tarvolin::InstanceServer::stop);
    if (hidden) {
        // Ready for the first summons: the start-up runs as usual, the window is made on
        // the X server, and a close puts it away again.
        new Tarvolin::ResidentWindow(form);
        form.winId();
        // Drawn once off the screen after the start-up, so that the first summons finds
        // the fonts, glyphs and laid-out texts ready: without it, it took as long as a
        // first start.
        QObject::connect(&form, &Tarvolin::TForm1::startupFinished, &form,
                         [&form] { QTimer::singleShot(0, &form, [&form] { form.grab(); }); });
    } else {
        form.show();
    }
    const int status = QApplication::exec();
    // The event loop may also end without a close (the session's end): the shutdown runs
    // at its end, and so does the last word about the files.
    return form.endRun() ? status : 1;
}
