// Times a rebuild of the engine grid, with the window shown.
#include "app/tform1.h"
#include "benchmain.h"
#include "common/fakedesktopservices.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Tarvolin;
using namespace Tarvolin::Bench;

namespace {

constexpr int Runs = 9;

QString engineListText(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Engine %1|https://engine%1.example/search?q=\r\n").arg(i);
    return text;
}

void benchRebuild(TForm1 &form, int count, double goal)
{
    form.Memo1->setText(engineListText(count));
    form.Panel18Click(&form);
    QCoreApplication::processEvents();
    const auto settle = [] { QCoreApplication::processEvents(); };
    const QByteArray rebuilt = QByteArray::number(count) + " engines: rebuild";
    report(rebuilt.constData(), measure(Runs, settle, [&form] { form.Panel18Click(&form); }), goal);
    const QByteArray painted = QByteArray::number(count) + " engines: rebuild and paint";
    report(painted.constData(),
           measure(Runs, settle,
                   [&form] {
                       form.Panel18Click(&form);
                       QCoreApplication::processEvents();
                   }),
           goal);
    if (form.engineButtons().size() != count)
        std::printf("unexpected button count %lld\n",
                    static_cast<long long>(form.engineButtons().size()));
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    FakeDesktopServices services;
    TForm1 form(services, dir.path());
    form.Timer1->stop();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::printf("window not exposed\n");
    form.Timer1Timer();

    benchRebuild(form, 100, 10);
    benchRebuild(form, 1000, 100);
    return 0;
}
