// SPDX-License-Identifier: GPL-3.0-or-later
// What the first start offers and what later starts do with the key's line, on a desktop
// that keeps shortcuts in its own settings (a stand-in here), and on one that keeps none.
#include "common/fakedesktopservices.h"
#include "platform/desktopshortcut.h"
#include "shortcut/shortcutkey.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Tarvolin;

using OptionalText = std::optional<QString>;
using OptionalKey = std::optional<QKeyCombination>;

namespace {

// The desktop's settings, with the calls made to them.
class FakeShortcutStore final : public ShortcutStore
{
public:
    bool available = true;
    OptionalKey bound;
    QString command;
    int writes = 0;

    bool isAvailable() override { return available; }
    OptionalKey boundKey() override { return bound; }
    bool bind(QKeyCombination key, const QString &boundCommand) override
    {
        ++writes;
        bound = key;
        command = boundCommand;
        return true;
    }
    void unbind() override
    {
        ++writes;
        bound.reset();
    }
    void listen(std::function<void(const QByteArray &)> pressed) override
    {
        listener = std::move(pressed);
    }
    void watch(std::function<void()> changed) override { watcher = std::move(changed); }

    std::function<void(const QByteArray &)> listener;
    std::function<void()> watcher;
};

// The key of a window on a desktop with its own settings (the stand-in store), the line
// read from and written to `line`.
struct ShortcutOnDesktop
{
    explicit ShortcutOnDesktop(OptionalText initialLine, ShortcutPlace place = ShortcutPlace::Gnome)
        : line(std::move(initialLine))
    {
        auto store = std::make_unique<FakeShortcutStore>();
        desktop = store.get();
        shortcut = std::make_unique<DesktopShortcut>(
            &window, services, [this] { return line; },
            [this](const QString &keys) { line = keys; }, std::move(store), place,
            QStringLiteral("/usr/bin/tarvolin"));
    }

    // The window shown with the keyboard, as after a start that shows it.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    FakeDesktopServices services;
    QWidget window;
    OptionalText line;
    FakeShortcutStore *desktop = nullptr;
    std::unique_ptr<DesktopShortcut> shortcut;
};

} // namespace

class TestDesktopShortcut final : public QObject
{
    Q_OBJECT

private slots:
    void lineAndDesktopAgreeAfterTheStart_data();
    void lineAndDesktopAgreeAfterTheStart();
    void offerWaitsForTheWindowToShow();
    void offerNamesTheKeyAndWhereToChangeIt();
    void pressesTheDesktopReportsSummonTheWindow_data();
    void pressesTheDesktopReportsSummonTheWindow();
    void changeInTheDesktopBecomesTheLine_data();
    void changeInTheDesktopBecomesTheLine();
};

void TestDesktopShortcut::lineAndDesktopAgreeAfterTheStart_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<OptionalText>("line");
    QTest::addColumn<OptionalKey>("bound");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<OptionalText>("lineAfter");
    QTest::addColumn<OptionalKey>("boundAfter");
    QTest::addColumn<int>("writes");

    const OptionalText noLine;
    const OptionalKey none;
    const OptionalKey superJ(DefaultShortcut);
    const OptionalKey superK(QKeyCombination(Qt::MetaModifier, Qt::Key_K));
    QTest::newRow("first start, accepted")
        << true << noLine << none << true << 1 << OptionalText("Meta+J") << superJ << 1;
    QTest::newRow("first start, declined")
        << true << noLine << none << false << 1 << OptionalText("") << none << 0;
    QTest::newRow("line as bound") << true << OptionalText("Meta+J") << superJ << true << 0
                                   << OptionalText("Meta+J") << superJ << 0;
    QTest::newRow("line changed") << true << OptionalText("Meta+K") << superJ << true << 0
                                  << OptionalText("Meta+K") << superK << 1;
    QTest::newRow("line emptied") << true << OptionalText("") << superJ << true << 0
                                  << OptionalText("") << none << 1;
    QTest::newRow("declined before")
        << true << OptionalText("") << none << true << 0 << OptionalText("") << none << 0;
    QTest::newRow("no shortcut in the line")
        << true << OptionalText("J") << superJ << true << 0 << OptionalText("J") << superJ << 0;
    // No settings of the desktop's: the window holds the key itself, without asking.
    QTest::newRow("no store") << false << noLine << none << true << 0 << noLine << none << 0;
}

void TestDesktopShortcut::lineAndDesktopAgreeAfterTheStart()
{
    QFETCH(bool, available);
    QFETCH(OptionalText, line);
    QFETCH(OptionalKey, bound);
    QFETCH(bool, answer);
    QFETCH(int, questions);
    QFETCH(OptionalText, lineAfter);
    QFETCH(OptionalKey, boundAfter);
    QFETCH(int, writes);

    ShortcutOnDesktop key(line);
    key.services.questionAnswer = answer;
    key.desktop->available = available;
    key.desktop->bound = bound;
    QVERIFY(key.show());

    key.shortcut->start();
    QTRY_COMPARE(key.services.questions.size(), questions);
    QTRY_COMPARE(key.line, lineAfter);
    QCOMPARE(key.desktop->bound, boundAfter);
    QCOMPARE(key.desktop->writes, writes);
    if (writes > 0 && boundAfter)
        QCOMPARE(key.desktop->command, QStringLiteral("/usr/bin/tarvolin"));
}

// A start at login shows nothing: the offer comes with the first time the window shows.
void TestDesktopShortcut::offerWaitsForTheWindowToShow()
{
    ShortcutOnDesktop key(std::nullopt);
    key.shortcut->start();
    QCoreApplication::processEvents();
    QVERIFY(key.services.questions.isEmpty());
    QCOMPARE(key.line, std::nullopt);

    QVERIFY(key.show());
    QTRY_COMPARE(key.services.questions.size(), 1);
    QCOMPARE(key.line, OptionalText("Meta+J"));
}

void TestDesktopShortcut::offerNamesTheKeyAndWhereToChangeIt()
{
    const QString text = shortcutOfferText(DefaultShortcut, ShortcutPlace::Xfce);
    QVERIFY2(text.contains(QStringLiteral("Super+J")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Settings Manager, Keyboard, Application Shortcuts")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Enter")) && text.contains(QStringLiteral("Esc")),
             qPrintable(text));
}

// A desktop that tells the running program of each press (KDE Plasma) is listened to
// while a key is set, after the offer or from the line.
void TestDesktopShortcut::pressesTheDesktopReportsSummonTheWindow_data()
{
    QTest::addColumn<OptionalText>("line");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("listens");

    QTest::newRow("offer accepted") << OptionalText() << true << true;
    QTest::newRow("offer declined") << OptionalText() << false << false;
    QTest::newRow("key in the line") << OptionalText("Meta+K") << true << true;
    QTest::newRow("no key in the line") << OptionalText("") << true << false;
}

void TestDesktopShortcut::pressesTheDesktopReportsSummonTheWindow()
{
    QFETCH(OptionalText, line);
    QFETCH(bool, answer);
    QFETCH(bool, listens);

    ShortcutOnDesktop key(line, ShortcutPlace::Plasma);
    key.services.questionAnswer = answer;
    QVERIFY(key.show());
    QSignalSpy pressed(key.shortcut.get(), &DesktopShortcut::pressed);

    key.shortcut->start();
    QTRY_VERIFY(key.line.has_value());
    QCOMPARE(bool(key.desktop->listener), listens);
    if (listens) {
        key.desktop->listener("tarvolin-shortcut_TIME7");
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(pressed.at(0).at(0).toByteArray(), QByteArray("tarvolin-shortcut_TIME7"));
    }
}

// The key changed or removed in the desktop's settings while the window runs becomes the
// line, so that the next start finds the two alike and keeps the user's change.
void TestDesktopShortcut::changeInTheDesktopBecomesTheLine_data()
{
    QTest::addColumn<OptionalText>("line");
    QTest::addColumn<OptionalKey>("changedTo");
    QTest::addColumn<OptionalText>("lineAfter");

    const OptionalKey superK(QKeyCombination(Qt::MetaModifier, Qt::Key_K));
    QTest::newRow("changed") << OptionalText("Meta+J") << superK << OptionalText("Meta+K");
    QTest::newRow("removed") << OptionalText("Meta+J") << OptionalKey() << OptionalText("");
    QTest::newRow("same key, other spelling")
        << OptionalText("meta+j") << OptionalKey(DefaultShortcut) << OptionalText("meta+j");
    QTest::newRow("accepted offer, then changed")
        << OptionalText() << superK << OptionalText("Meta+K");
}

void TestDesktopShortcut::changeInTheDesktopBecomesTheLine()
{
    QFETCH(OptionalText, line);
    QFETCH(OptionalKey, changedTo);
    QFETCH(OptionalText, lineAfter);

    ShortcutOnDesktop key(line);
    key.desktop->bound = DefaultShortcut;
    QVERIFY(key.show());
    key.shortcut->start();
    QTRY_VERIFY(bool(key.desktop->watcher));

    key.desktop->bound = changedTo;
    key.desktop->watcher();
    QCOMPARE(key.line, lineAfter);
}

QTEST_MAIN(TestDesktopShortcut)
#include "tst_desktopshortcut.moc"
