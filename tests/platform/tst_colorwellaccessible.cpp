// SPDX-License-Identifier: GPL-3.0-or-later
// The colour dialog's cells as a screen reader reads them: two tables, the basic and the
// custom colours, each cell named after its colour, the chosen one selected.
#include "platform/colorwellaccessible.h"

#include <QAccessible>
#include <QColorDialog>
#include <QTest>

using namespace Tarvolin;

// Checks the wording of colour names on their own, then the accessible tree of a real colour
// dialog. The first test runs once per row of its data function and needs no widget. The second
// finds the dialog's two tables through their accessible interfaces, checks names, counts and
// geometry, then drives the basic table with arrow keys and reads the focus back from the cells'
// states.
class TestColorWellAccessible final : public QObject
{
    Q_OBJECT

private slots:
    void coloursHaveNamesAListenerUnderstands_data();
    void coloursHaveNamesAListenerUnderstands();
    void theDialogsCellsAreNamedTableCells();
};

void TestColorWellAccessible::coloursHaveNamesAListenerUnderstands_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("name");

    QTest::newRow("black") << QColor(0, 0, 0) << "black, #000000";
    QTest::newRow("white") << QColor(255, 255, 255) << "white, #FFFFFF";
    QTest::newRow("grey") << QColor(128, 128, 128) << "grey, #808080";
    QTest::newRow("dark red") << QColor(128, 0, 0) << "dark red, #800000";
    QTest::newRow("red") << QColor(255, 0, 0) << "red, #FF0000";
    QTest::newRow("light blue") << QColor(160, 160, 255) << "light blue, #A0A0FF";
    QTest::newRow("orange") << QColor(255, 128, 0) << "orange, #FF8000";
    QTest::newRow("yellow") << QColor(255, 255, 0) << "yellow, #FFFF00";
    QTest::newRow("dark green") << QColor(0, 80, 0) << "dark green, #005000";
    QTest::newRow("cyan") << QColor(0, 255, 255) << "cyan, #00FFFF";
    QTest::newRow("purple") << QColor(128, 0, 255) << "purple, #8000FF";
    QTest::newRow("magenta") << QColor(255, 0, 255) << "magenta, #FF00FF";
    // Hue is a circle: this colour's hue is about 351 of 360 degrees, past magenta at 300, so it
    // must wrap round to red.
    QTest::newRow("red past magenta") << QColor(255, 0, 40) << "red, #FF0028";
}

void TestColorWellAccessible::coloursHaveNamesAListenerUnderstands()
{
    QFETCH(QColor, color);
    QFETCH(QString, name);
    QCOMPARE(spokenColorName(color), name);
}

void TestColorWellAccessible::theDialogsCellsAreNamedTableCells()
{
    installColorWellAccessibility();
    // Set before the dialog is built, which then shows it. The 16 custom colours fill two rows of
    // eight column by column, while cells count row by row, so index 1 becomes cell 1 * 8 + 0 = 8.
    QColorDialog::setCustomColor(1, QColor(0, 0, 255));
    QColorDialog dialog(QColor(0, 0, 0));
    // A native dialog would have no Qt child widgets for the search below to find.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QList<QAccessibleInterface *> tables;
    for (QWidget *child : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(child);
        if (control && control->role() == QAccessible::Table)
            tables.append(control);
    }
    // A failed comparison leaves the test here, so the at(0) and at(1) below stay in range.
    QCOMPARE(tables.size(), 2);
    QCOMPARE(tables.at(0)->text(QAccessible::Name), QStringLiteral("Basic colours"));
    QCOMPARE(tables.at(1)->text(QAccessible::Name), QStringLiteral("Custom colours"));
    QCOMPARE(tables.at(0)->childCount(), 48);
    QCOMPARE(tables.at(1)->childCount(), 16);

    // The first cell of each: the dialog's first basic colour, the first custom one.
    QAccessibleInterface *first = tables.at(0)->child(0);
    QCOMPARE(first->role(), QAccessible::Cell);
    QCOMPARE(first->text(QAccessible::Name), spokenColorName(QColorDialog::standardColor(0)));
    QCOMPARE(tables.at(0)->indexOfChild(first), 0);
    QCOMPARE(first->parent(), tables.at(0));
    QVERIFY(tables.at(0)->rect().contains(first->rect()));
    // Custom colour 1 lies in the second row of the first column.
    QCOMPARE(tables.at(1)->child(8)->text(QAccessible::Name), QStringLiteral("blue, #0000FF"));
    // Every basic cell has a name of its own.
    QSet<QString> names;
    for (int i = 0; i < 48; ++i)
        names.insert(tables.at(0)->child(i)->text(QAccessible::Name));
    // The set drops duplicates, so 48 entries mean no two cells share a name.
    QCOMPARE(names.size(), 48);

    // The arrow keys move the focus from cell to cell.
    const auto focusedCells = [&] {
        // Collected as a list so that a size of 1 rules out both no focused cell and several.
        QList<int> focused;
        for (int i = 0; i < 48; ++i) {
            if (tables.at(0)->child(i)->state().focused)
                focused.append(i);
        }
        return focused;
    };
    auto *basic = static_cast<QWidget *>(tables.at(0)->object());
    basic->setFocus();
    QTRY_VERIFY(basic->hasFocus());
    QTest::keyClick(basic, Qt::Key_Right);
    const QList<int> before = focusedCells();
    QCOMPARE(before.size(), 1);
    QTest::keyClick(basic, Qt::Key_Down);
    const QList<int> second = focusedCells();
    QCOMPARE(second.size(), 1);
    // Compared with the cell reached before, not a fixed one: with eight cells to a row, Down from
    // cell 1 would give 9.
    QCOMPARE(second.first(), before.first() + 8);
}

QTEST_MAIN(TestColorWellAccessible)
#include "tst_colorwellaccessible.moc"
