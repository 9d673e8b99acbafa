// SPDX-License-Identifier: GPL-3.0-or-later
// Times a rebuild of the engine grid, with the window shown.
#include "benchmain.h"
#include "common/formfixture.h"

#include <QApplication>
#include <QTest>

using namespace Tarvolin;
using namespace Tarvolin::Bench;

namespace {

// Fills the engine list with numbered engines and times rebuilding the grid from it, first the
// rebuild alone, then with event handling included, at two sizes in one shared window.
constexpr int Runs = 9;

QString engineListText(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Engine %1|https://engine%1.example/search?q=\r\n").arg(i);
    return text;
}

void benchRebuild(FormFixture &window, int count, double goal)
{
    window.engineListEdit()->setText(engineListText(count));
    // Untimed, so that the measured rebuilds start from a grid already made from this text.
    window.rebuildGrid();
    QCoreApplication::processEvents();
    const auto settle = [] { QCoreApplication::processEvents(); };
    const QByteArray rebuilt = "Grid: rebuild with " + QByteArray::number(count) + " engines";
    report(rebuilt.toStdString(), measure(Runs, settle, [&window] { window.rebuildGrid(); }), goal);
    const QByteArray painted =
        "Grid: rebuild with " + QByteArray::number(count) + " engines and paint";
    report(painted.toStdString(),
           measure(Runs, settle,
                   [&window] {
                       window.rebuildGrid();
                       // Inside the timed work here, so the events the rebuild queued count
                       // towards the figure.
                       QCoreApplication::processEvents();
                   }),
           goal);
    if (window.form->engineButtons().size() != count)
        note("unexpected button count");
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform when constructed.
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    FormFixture window;
    if (!window.start(Shown::Exposed))
        note("window not exposed");

    // Both goals come to 0.1 ms per engine.
    benchRebuild(window, 100, 10);
    benchRebuild(window, 1000, 100);
    return 0;
}
