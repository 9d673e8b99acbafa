// The window half of the program: the toolkit, the desktop, the one window, and the
// answer to later starts on the same program directory.
#include "app/tform1.h"
#include "app/windowentry.h"
#include "platform/instanceserver.h"
#include "platform/systemdesktopservices.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

namespace {

// The window places itself, moves itself when dragged and switches keyboard
// layouts, none of which a Wayland client may do: run through XWayland.
void preferX11()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    qputenv("QT_QPA_PLATFORM", "xcb");
}

// settings.txt is the program's only configuration: Qt's own user settings (the
// colour dialog's custom colours) go nowhere, so they last for the run only.
void keepQtSettingsInMemory()
{
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

} // namespace

extern "C" int tarvolinRunWindow(int argc, char *argv[], int summonSocket)
{
    preferX11();
    QApplication application(argc, argv);
    keepQtSettingsInMemory();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvolin.svg")));
    Tarvolin::SystemDesktopServices services;
    Tarvolin::TForm1 form(services, QCoreApplication::applicationDirPath());
    Tarvolin::InstanceServer summons(summonSocket);
    QObject::connect(&summons, &Tarvolin::InstanceServer::summoned, &form,
                     &Tarvolin::TForm1::comeForward);
    // From the close on, a later start waits for this process to end and starts anew.
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &summons,
                     &Tarvolin::InstanceServer::stop);
    form.show();
    return QApplication::exec();
}
