// Times a rebuild of the engine grid, with the window shown: the engine list editor
// opened over a list of that many engines, then its Save pressed, which writes the
// list and builds the grid anew.
#include "benchmain.h"
#include "benchwindow.h"

#include <QApplication>

using namespace Tarvolin;
using namespace Tarvolin::Bench;

namespace {

constexpr int Runs = 9;

QStringList engineList(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("Engine %1|https://engine%1.example/search?q=").arg(i));
    return lines;
}

void benchRebuild(BenchWindow &window, int count, double goal)
{
    window.writeEngineList(engineList(count));
    // "Edit" reads the file into the editor and shows it; Save hides it again.
    const auto openEditor = [&window] {
        window.press("Panel10");
        QCoreApplication::processEvents();
    };
    const auto save = [&window] { window.press("Panel15"); };
    const QByteArray rebuilt =
        "Grid: Save with " + QByteArray::number(count) + " engines, list written and grid rebuilt";
    report(rebuilt.toStdString(), measure(Runs, openEditor, save), goal);
    const QByteArray painted = "Grid: Save with " + QByteArray::number(count) +
                               " engines, list written, grid rebuilt and painted";
    report(painted.toStdString(),
           measure(Runs, openEditor,
                   [&save] {
                       save();
                       QCoreApplication::processEvents();
                   }),
           goal);
    if (window.form->engineButtons().size() != count)
        note("unexpected button count");
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    BenchWindow window;
    if (!window.start())
        note("window not exposed");

    benchRebuild(window, 100, 10);
    benchRebuild(window, 1000, 100);
    return 0;
}
