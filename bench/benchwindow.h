#pragma once

// The window for the benchmarks that run it in their own process: over a program
// directory of its own, with a desktop that opens nothing and never blocks. Smaller
// than the tests' fixture, and the one place of the benchmarks that names the
// window's headers: they drive it as the user does, by pressing controls found by
// name and typing, and read only the two lists' models.
#include "common/typing.h"
#include "platform/desktopservices.h"
#include "searchbar/textlistmodel.h"
#include "textfiles/textlistfile.h"
#include "window/tform1.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace Tarvolin::Bench {

inline const QString ExampleEngine = QStringLiteral("Example|https://example.com/search?q=");

// Counts the targets handed over and answers every question at once.
class QuietDesktop final : public DesktopServices
{
public:
    int opened = 0;

    void openTarget(const QString &) override { ++opened; }
    std::optional<KeyboardLayout> activeKeyboardLayout() override
    {
        return KeyboardLayout{QStringLiteral("us"), QString()};
    }
    void lockNextKeyboardLayout() override {}
    std::optional<QColor> pickColor(QWidget *, const QColor &) override { return std::nullopt; }
    // A failure would make the figures meaningless: it is shown on stderr.
    void showError(QWidget *, const QString &message) override
    {
        std::fprintf(stderr, "window error: %s\n", qPrintable(message));
    }
    void showMessage(QWidget *, const QString &, const QString &) override {}
    void activateWindow(QWidget *window, const QByteArray &) override { window->activateWindow(); }
};

class BenchWindow final
{
public:
    enum class Shown { Exposed, Active };

    QTemporaryDir dir;
    QuietDesktop desktop;
    std::unique_ptr<TForm1> form;

    void writeEngineList(const QStringList &lines) const
    {
        SaveTextList(dir.filePath(QStringLiteral("search.txt")), lines);
    }
    void writeHistory(const QStringList &lines) const
    {
        SaveTextList(dir.filePath(QStringLiteral("hist.txt")), lines);
    }

    // A new window over the files as they are now, shown; the one before is destroyed
    // first. Its start-up timer is held back, so that the benchmark decides when the
    // start-up runs and what of it is timed.
    [[nodiscard]] bool show(Shown shown = Shown::Exposed)
    {
        form.reset();
        form = std::make_unique<TForm1>(desktop, dir.path());
        startupTimer()->stop();
        form->show();
        if (shown == Shown::Exposed)
            return QTest::qWaitForWindowExposed(form.get());
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get());
    }

    // The start-up, run by the timer's event as in a real run.
    void startUp() { QMetaObject::invokeMethod(startupTimer(), "timeout"); }

    [[nodiscard]] bool start(Shown shown = Shown::Exposed)
    {
        if (!show(shown))
            return false;
        startUp();
        return true;
    }

    // A control found by its name, as the user's tools find it.
    template <typename Control = Panel>
    Control *control(const char *name) const
    {
        auto *found = form->findChild<Control *>(QString::fromLatin1(name));
        if (!found)
            qFatal("The window has no control %s of that kind", name);
        return found;
    }
    QueryEdit *queryBox() const { return control<QueryEdit>("Edit1"); }

    void press(const char *name) const { QTest::mouseClick(control(name), Qt::LeftButton); }

    static void type(QWidget *target, const QString &text) { typeKeys(target, text); }

private:
    QTimer *startupTimer() const { return control<QTimer>("Timer1"); }
};

} // namespace Tarvolin::Bench
