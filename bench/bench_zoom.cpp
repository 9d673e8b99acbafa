// SPDX-License-Identifier: GPL-3.0-or-later
// Times one zoom step with 100 engines: from the press on ">" or "<" to the window
// painted at its new size and that frame taken by the X server. Runs on the X
// server of DISPLAY when there is one (scripts/bench starts Xvfb), else offscreen.
#include "benchmain.h"
#include "common/formfixture.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

using namespace Tarvolin;
using namespace Tarvolin::Bench;

namespace {

constexpr int Runs = 9;
constexpr int Engines = 100;

// Notes when a control of the window is painted once the window has the size it
// is waiting for. The painting of one frame, and its flush to the X server, all
// happen within the one event that delivers this paint.
class PaintWatcher final : public QObject
{
public:
    QWidget *window = nullptr;
    QSize expected;
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == window && window->size() == expected)
            painted = true;
        return false;
    }
};

// Waits until the X server has taken everything sent so far.
void syncWithServer()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
        XSync(x11->display(), False);
}

QStringList engineList(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("Engine %1|https://engine%1.example/search?q=").arg(i));
    return lines;
}

// The window shown over the engines.
void prepare(FormFixture &window)
{
    window.writeEngineList(engineList(Engines));
    if (!window.start(Shown::Exposed))
        note("window not exposed");
    if (window.form->engineButtons().size() != Engines)
        note("unexpected button count");
}

struct ZoomFigures
{
    QList<double> in;
    QList<double> out;
};

// Steps in and out by turns, each timed from the press to its frame.
ZoomFigures measureZoom(FormFixture &window)
{
    TForm1 &form = *window.form;
    PaintWatcher watcher;
    watcher.window = &form;
    qApp->installEventFilter(&watcher);
    ZoomFigures figures;
    for (int run = 0; run < Runs; ++run) {
        for (Panel *button : {window.zoomInButton(), window.zoomOutButton()}) {
            const bool in = button == window.zoomInButton();
            QTest::qWait(30);
            watcher.painted = false;
            watcher.expected = in ? form.size() * 1.25 : form.size() * 0.8;
            QElapsedTimer timer;
            timer.start();
            QTest::mousePress(button, Qt::LeftButton);
            while (!watcher.painted && timer.elapsed() < 2000)
                QCoreApplication::processEvents();
            syncWithServer();
            (in ? figures.in : figures.out).append(millisecondsOf(timer));
            QTest::mouseRelease(button, Qt::LeftButton);
        }
    }
    qApp->removeEventFilter(&watcher);
    return figures;
}

void reportZoom(const ZoomFigures &figures)
{
    report("Zoom: one step in with 100 engines, press to new size painted", summarise(figures.in),
           30);
    report("Zoom: one step out with 100 engines, press to new size painted", summarise(figures.out),
           30);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    FormFixture window;
    prepare(window);
    reportZoom(measureZoom(window));
    return 0;
}
