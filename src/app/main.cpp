#include "app/tform1.h"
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

int main(int argc, char *argv[])
{
    preferX11();
    QApplication application(argc, argv);
    keepQtSettingsInMemory();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvolin.svg")));
    Tarvolin::SystemDesktopServices services;
    Tarvolin::TForm1 form(services, QCoreApplication::applicationDirPath());
    form.show();
    return QApplication::exec();
}
