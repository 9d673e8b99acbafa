// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard layout indicator in the search bar: it shows the active layout's
// language, a press on it switches to the next layout, and the release of a key that
// may have switched layouts behind the window's back shows the new one.
#include "common/formfixture.h"

#include <QKeyEvent>
#include <QTest>

using namespace Tarvolin;

namespace {

const QList<KeyboardLayout> ThreeLayouts = {{QStringLiteral("us"), QString()},
                                            {QStringLiteral("de"), QString()},
                                            {QStringLiteral("ru"), QString()}};

} // namespace

class TestLayoutIndicator final : public QObject
{
    Q_OBJECT

private slots:
    void pressingTheIndicatorSwitchesToTheNextLayout();
    void doubleClickOnTheIndicatorSwitchesTwoLayouts();
    void releasingAModifierShowsALayoutSwitchedMeanwhile_data();
    void releasingAModifierShowsALayoutSwitchedMeanwhile();
};

void TestLayoutIndicator::pressingTheIndicatorSwitchesToTheNextLayout()
{
    FormFixture window;
    window.services.layouts = ThreeLayouts;
    window.startHidden();
    QCOMPARE(window.layoutIndicator()->caption(), QStringLiteral("EN"));

    // Any button; the last press wraps to the first layout.
    QTest::mousePress(window.layoutIndicator(), Qt::LeftButton);
    QCOMPARE(window.layoutIndicator()->caption(), QStringLiteral("DE"));
    QTest::mousePress(window.layoutIndicator(), Qt::RightButton);
    QCOMPARE(window.layoutIndicator()->caption(), QStringLiteral("RU"));
    QTest::mousePress(window.layoutIndicator(), Qt::MiddleButton);
    QCOMPARE(window.layoutIndicator()->caption(), QStringLiteral("EN"));
    QCOMPARE(window.services.layoutLocks, 3);
}

void TestLayoutIndicator::doubleClickOnTheIndicatorSwitchesTwoLayouts()
{
    FormFixture window;
    window.services.layouts = ThreeLayouts;
    QVERIFY(window.start(Shown::Exposed));
    TForm1 &form = *window.form;

    // Through the window, so that Qt turns the second press into a double-click event.
    const QPoint centre =
        window.layoutIndicator()->mapTo(&form, window.layoutIndicator()->rect().center());
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);

    QCOMPARE(window.services.layoutLocks, 2);
    QCOMPARE(window.layoutIndicator()->caption(), QStringLiteral("RU"));
}

void TestLayoutIndicator::releasingAModifierShowsALayoutSwitchedMeanwhile_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<QString>("shownAfter");

    QTest::newRow("Shift") << int(Qt::Key_Shift) << quint32(0xFFE1) << "DE";
    QTest::newRow("Ctrl") << int(Qt::Key_Control) << quint32(0xFFE3) << "DE";
    QTest::newRow("Alt") << int(Qt::Key_Alt) << quint32(0xFFE9) << "DE";
    QTest::newRow("AltGr") << int(Qt::Key_AltGr) << quint32(0xFE03) << "DE";
    QTest::newRow("group switch key") << int(Qt::Key_unknown) << quint32(0xFE08) << "DE";
    QTest::newRow("letter") << int(Qt::Key_A) << quint32(0x61) << "EN";
    QTest::newRow("Enter") << int(Qt::Key_Return) << quint32(0xFF0D) << "EN";
}

void TestLayoutIndicator::releasingAModifierShowsALayoutSwitchedMeanwhile()
{
    QFETCH(int, key);
    QFETCH(quint32, keysym);
    QFETCH(QString, shownAfter);

    FormFixture window;
    window.services.layouts = {{QStringLiteral("us"), QString()},
                               {QStringLiteral("de"), QString()}};
    window.startHidden();
    QCOMPARE(window.layoutIndicator()->caption(), QStringLiteral("EN"));
    // Switched by a desktop shortcut, behind the window's back.
    window.services.activeLayout = 1;

    // The release as X11 reports it, with its key symbol, in the query box.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, 0, keysym, 0);
    QCoreApplication::sendEvent(window.queryBox(), &release);

    QCOMPARE(window.layoutIndicator()->caption(), shownAfter);
}

QTEST_MAIN(TestLayoutIndicator)
#include "tst_layoutindicator.moc"
