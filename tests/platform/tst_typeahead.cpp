// SPDX-License-Identifier: GPL-3.0-or-later
// The keys typed while the program started wait until the window's start-up has run and
// the window is active, or has had its time to become so, and then follow once, in order;
// a window that ends first drops them.
#include "platform/typeahead.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Tarvolin;

namespace {

// A stand-in for the launcher's grab, which counts how its hold ends.
struct Held
{
    int taken = 0;
    int dropped = 0;

    HeldKeys keys()
    {
        return {[this] {
                    ++taken;
                    return QList<TypedKey>{key(Qt::Key_A, "a"), key(Qt::Key_B, "b")};
                },
                [this] { ++dropped; }};
    }

    static TypedKey key(int code, const QString &text)
    {
        TypedKey typed;
        typed.key = code;
        typed.text = text;
        return typed;
    }
};

// What the window manager's activation brings to the window.
void activate(QWidget &window)
{
    QEvent event(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &event);
}

QString texts(const QSignalSpy &typed)
{
    QString all;
    for (const QList<QVariant> &emission : typed) {
        for (const TypedKey &key : emission.at(0).value<QList<TypedKey>>())
            all += key.text;
        all += u'|';
    }
    return all;
}

} // namespace

class TestTypeahead final : public QObject
{
    Q_OBJECT

private slots:
    void keysFollowTheStartUpAndTheActivation_data();
    void keysFollowTheStartUpAndTheActivation();
    void aWindowNeverActiveGetsTheKeysAfterItsTime();
    void anEndBeforeTheHandOverDropsTheKeys_data();
    void anEndBeforeTheHandOverDropsTheKeys();
};

void TestTypeahead::keysFollowTheStartUpAndTheActivation_data()
{
    QTest::addColumn<bool>("activeAtStart");
    QTest::addColumn<bool>("activatedDuringStartUp");
    QTest::addColumn<QString>("typedAtStartUpEnd");

    QTest::newRow("active when the start-up ends") << true << false << "ab|";
    QTest::newRow("made active after the start-up") << false << false << "";
    // The start-up still runs: its keys would be typed before the query box has them.
    QTest::newRow("made active during the start-up") << false << true << "";
}

void TestTypeahead::keysFollowTheStartUpAndTheActivation()
{
    QFETCH(bool, activeAtStart);
    QFETCH(bool, activatedDuringStartUp);
    QFETCH(QString, typedAtStartUpEnd);

    QWidget window;
    if (activeAtStart) {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    Held held;
    TypeaheadKeys typeahead(&window, held.keys());
    QSignalSpy typed(&typeahead, &TypeaheadKeys::keysTyped);
    if (activatedDuringStartUp)
        activate(window);
    QCOMPARE(held.taken, 0);

    typeahead.windowReady();
    QCOMPARE(texts(typed), typedAtStartUpEnd);

    // The window manager's activation, and later ones: the keys follow once.
    activate(window);
    activate(window);
    typeahead.windowReady();
    QCOMPARE(texts(typed), QStringLiteral("ab|"));
    QCOMPARE(held.taken, 1);
    QCOMPARE(held.dropped, 0);
}

// A window manager that never makes the window active must not keep the keyboard held.
void TestTypeahead::aWindowNeverActiveGetsTheKeysAfterItsTime()
{
    QWidget window;
    Held held;
    TypeaheadKeys typeahead(&window, held.keys());
    QSignalSpy typed(&typeahead, &TypeaheadKeys::keysTyped);

    typeahead.windowReady();
    QCOMPARE(typed.count(), 0);
    QVERIFY(typed.wait(5000));
    QCOMPARE(texts(typed), QStringLiteral("ab|"));
    QCOMPARE(held.taken, 1);
}

void TestTypeahead::anEndBeforeTheHandOverDropsTheKeys_data()
{
    QTest::addColumn<bool>("startUpEnded");
    QTest::addColumn<bool>("activated");
    QTest::addColumn<int>("taken");
    QTest::addColumn<int>("dropped");

    QTest::newRow("during the start-up") << false << false << 0 << 1;
    QTest::newRow("waiting for the activation") << true << false << 0 << 1;
    QTest::newRow("after the hand-over") << true << true << 1 << 0;
}

void TestTypeahead::anEndBeforeTheHandOverDropsTheKeys()
{
    QFETCH(bool, startUpEnded);
    QFETCH(bool, activated);
    QFETCH(int, taken);
    QFETCH(int, dropped);

    QWidget window;
    Held held;
    {
        TypeaheadKeys typeahead(&window, held.keys());
        if (startUpEnded)
            typeahead.windowReady();
        if (activated)
            activate(window);
    }
    QCOMPARE(held.taken, taken);
    QCOMPARE(held.dropped, dropped);
}

QTEST_MAIN(TestTypeahead)
#include "tst_typeahead.moc"
