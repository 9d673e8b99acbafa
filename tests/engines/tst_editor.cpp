/*
 * Drives the engine list editor with mouse clicks and key events, then compares the memo, the
 * bytes of search.txt and the buttons of the grid. A click on Panel10 loads the file into Memo1
 * and shows Panel12; Panel15 writes the memo to the file, rebuilds the grid and hides the panel;
 * Panel2 hides it and writes nothing. Each test builds its own Window, and showAndStart comes
 * before the first click.
 */
#include "app/tform1.h"
#include "common/formfixture.h"
#include "textfiles/textlistfile.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTextDocument>

using namespace Tarvolin;

namespace {

const QString TwoEngines = QStringLiteral("One|https://one.example/?q=\r\n"
                                          "Two|https://two.example/?q=\r\n");

// The expected file content, computed without the program's own writer so that a mistake there
// cannot hide in both sides of a comparison.
QByteArray fileBytes(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    // Low byte first: Ä is U+00C4 and becomes C4 00, U+2028 becomes 28 20. A character beyond
    // U+FFFF passes as two units, four bytes.
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // The text returned on failure does not begin with FF FE, so it equals no result of fileBytes
    // and the comparison fails.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("(unreadable)");
    return file.readAll();
}

// Types each character as a key of its own, also where no Latin-1 key exists.
void typeText(QWidget *widget, const QString &text)
{
    // Going by code point keeps a surrogate pair together: U+1F600 is one key event whose text has
    // two UTF-16 units.
    for (const char32_t codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        // Key_unknown matches no shortcut or editing key, so the memo can only take the character
        // from the event's text.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, character, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

QStringList captions(const TForm1 &form)
{
    QStringList result;
    for (const EngineButton *button : form.engineButtons())
        result.append(button->caption());
    return result;
}

// A window over a fresh program directory; given an engine list text, search.txt
// holds it.
struct Window final : FormFixture
{
    using FormFixture::FormFixture;

    // Types at the start of the editor text.
    void typeAtStart(const QString &text) const
    {
        QTest::keyClick(form->Memo1, Qt::Key_Home, Qt::ControlModifier);
        typeText(form->Memo1, text);
    }

    // The file as a directory: it exists but is no file.
    bool replaceFileByDirectory() const
    {
        // The file has to go first, since mkdir fails while the name is taken. A directory cannot
        // be opened and written as a file, whatever rights the user running the tests has.
        return QFile::remove(searchPath()) && QDir(dir.path()).mkdir(QStringLiteral("search.txt"));
    }
};

} // namespace

class TestEditor final : public QObject
{
    Q_OBJECT

private slots:
    void editDoesNothingWithoutTheFile();
    void editShowsTheFileInFrontOfTheGrid();
    void saveWritesTheChangedTextAndShowsItInTheGrid();
    void saveAddsNoBreakAfterTheLastLine();
    void saveOfAnEmptyTextWritesTheMarkAloneAndEmptiesTheGrid();
    void closeKeepsTheUnsavedTextUntilTheNextEdit();
    void separatorCharactersSurviveEditAndSave_data();
    void separatorCharactersSurviveEditAndSave();
    void failedSaveLeavesTheEditorOpen_data();
    void failedSaveLeavesTheEditorOpen();
    void unreadableFileShowsTheEditorWithItsOldTextAndReportsIt();
    void memoReadsItsTextExactly_data();
    void memoReadsItsTextExactly();
    void tabMovesTheFocusOutOfTheMemo();
};

void TestEditor::editDoesNothingWithoutTheFile()
{
    Window window;
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    // Set after the start, so that a load triggered by the click would overwrite it and show in
    // the comparison below.
    form.Memo1->setText(QStringLiteral("kept"));

    QTest::mouseClick(form.Panel10, Qt::LeftButton);

    QVERIFY(form.Panel12->isHidden());
    QCOMPARE(form.Memo1->text(), QStringLiteral("kept"));
    QVERIFY(window.services.errors.isEmpty());
    QVERIFY(!QFile::exists(window.searchPath()));
}

void TestEditor::editShowsTheFileInFrontOfTheGrid()
{
    Window window(TwoEngines);
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    // Differs from the file, so the text comparison below passes only if the click loads the file.
    form.Memo1->setText(QStringLiteral("replaced by the file"));
    // Lone breaks in the file read as CR LF.
    window.writeEngineText(QStringLiteral("A|http://a/\nB|http://b/\r"));

    // The right button opens the editor too; the other tests use the left one.
    QTest::mouseClick(form.Panel10, Qt::RightButton);

    QVERIFY(form.Panel12->isVisible());
    // childAt gives the topmost child at the point, so a grid left in front of the memo would fail
    // here. The viewport is the child that covers the inside of the text edit.
    QCOMPARE(form.Panel22->childAt(form.Panel22->rect().center()), form.Memo1->viewport());
    QCOMPARE(form.Memo1->text(), QStringLiteral("A|http://a/\r\nB|http://b/\r\n"));
    // The memo and Panel19 below it fill one area of 860 by 600: 559 + 41 = 600.
    QCOMPARE(form.Memo1->geometry(), QRect(0, 0, 860, 559));
    QCOMPARE(form.Panel19->geometry(), QRect(0, 559, 860, 41));
    QCOMPARE(form.Panel2->geometry(), QRect(130, 0, 130, 41));
}

void TestEditor::saveWritesTheChangedTextAndShowsItInTheGrid()
{
    Window window(TwoEngines);
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    QTest::mouseClick(form.Panel10, Qt::LeftButton);

    window.typeAtStart(QStringLiteral("Ä"));
    QTest::mouseClick(form.Panel15, Qt::LeftButton);

    const QString expected = QStringLiteral("ÄOne|https://one.example/?q=\r\n"
                                            "Two|https://two.example/?q=\r\n");
    QCOMPARE(readBytes(window.searchPath()), fileBytes(expected));
    QCOMPARE(captions(form), QStringList({QStringLiteral("ÄOne"), QStringLiteral("Two")}));
    // The first line is the default engine.
    QCOMPARE(form.Panel1->caption(), QStringLiteral("ÄOne"));
    QVERIFY(form.Panel12->isHidden());
}

void TestEditor::saveAddsNoBreakAfterTheLastLine()
{
    Window window(TwoEngines);
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    QTest::mouseClick(form.Panel10, Qt::LeftButton);

    // The text ends with a break, so the cursor goes to the empty line after it. One Backspace
    // takes the whole break away: the file must lose both CR and LF.
    QTest::keyClick(form.Memo1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(form.Memo1, Qt::Key_Backspace);
    QTest::mouseClick(form.Panel15, Qt::LeftButton);

    const QString expected = QStringLiteral("One|https://one.example/?q=\r\n"
                                            "Two|https://two.example/?q=");
    QCOMPARE(readBytes(window.searchPath()), fileBytes(expected));
    // Read back, the shorter file still gives the same lines, so a missing last break costs no
    // engine.
    QCOMPARE(SplitLines(ReadTextFile(window.searchPath())), SplitLines(TwoEngines));
    QCOMPARE(captions(form), QStringList({QStringLiteral("One"), QStringLiteral("Two")}));
}

void TestEditor::saveOfAnEmptyTextWritesTheMarkAloneAndEmptiesTheGrid()
{
    Window window(TwoEngines);
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    // Makes sure there are buttons to lose, so that the empty grid at the end is the work of the
    // save.
    QCOMPARE(form.engineButtons().size(), 2);
    QTest::mouseClick(form.Panel10, Qt::LeftButton);

    QTest::keyClick(form.Memo1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.Memo1, Qt::Key_Delete);
    QTest::mouseClick(form.Panel15, Qt::LeftButton);

    QCOMPARE(readBytes(window.searchPath()), QByteArray("\xFF\xFE", 2));
    QVERIFY(form.engineButtons().isEmpty());
    QVERIFY(form.Panel12->isHidden());
}

void TestEditor::closeKeepsTheUnsavedTextUntilTheNextEdit()
{
    Window window(TwoEngines);
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    QTest::mouseClick(form.Panel10, Qt::LeftButton);
    window.typeAtStart(QStringLiteral("New"));

    QTest::mouseClick(form.Panel2, Qt::LeftButton);
    QVERIFY(form.Panel12->isHidden());
    QCOMPARE(readBytes(window.searchPath()), fileBytes(TwoEngines));
    QCOMPARE(captions(form), QStringList({QStringLiteral("One"), QStringLiteral("Two")}));

    // The next rebuild takes the unsaved text.
    QTest::mouseClick(form.Panel6, Qt::LeftButton);
    // The file still holds One, so NewOne can only come from the memo.
    QCOMPARE(captions(form), QStringList({QStringLiteral("NewOne"), QStringLiteral("Two")}));

    QTest::mouseClick(form.Panel10, Qt::LeftButton);
    QVERIFY(form.Panel12->isVisible());
    // Opening reads the file again, and the unsaved New is gone.
    QCOMPARE(form.Memo1->text(), TwoEngines);
}

// U+2028, U+2029, U+FDD0 and U+FDD1 are characters of their entries, whatever the
// document behind the editor makes of them: none of them breaks a line.
void TestEditor::separatorCharactersSurviveEditAndSave_data()
{
    // The value picks the edit the test makes; each edit must end with the text it began with.
    QTest::addColumn<QString>("edit");

    QTest::newRow("a letter typed and deleted") << "type";
    QTest::newRow("a letter typed and undone") << "undo";
    QTest::newRow("everything cut and pasted back") << "cut";
}

void TestEditor::separatorCharactersSurviveEditAndSave()
{
    QFETCH(QString, edit);

    // QTextDocument::toPlainText would turn all four special characters into line feeds, so the
    // memo has to get its text some other way for them to come back unchanged.
    const QString engines = QStringLiteral("Line\u2028Sep|https://one.example/?q=\r\n"
                                           "Para\u2029Sep|https://two.example/?q=\r\n"
                                           "\uFDD0Frame\uFDD1|https://three.example/?q=\r\n");
    Window window(engines);
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    QTest::mouseClick(form.Panel10, Qt::LeftButton);
    // Three lines and the empty one after the last break.
    QCOMPARE(form.Memo1->document()->blockCount(), 4);

    if (edit == QLatin1String("type")) {
        window.typeAtStart(QStringLiteral("x"));
        QTest::keyClick(form.Memo1, Qt::Key_Backspace);
    } else if (edit == QLatin1String("undo")) {
        window.typeAtStart(QStringLiteral("x"));
        QTest::keyClick(form.Memo1, Qt::Key_Z, Qt::ControlModifier);
    } else {
        QTest::keyClick(form.Memo1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form.Memo1, Qt::Key_X, Qt::ControlModifier);
        // An empty document here proves that what the next key brings back has passed through the
        // clipboard.
        QVERIFY(form.Memo1->document()->isEmpty());
        QTest::keyClick(form.Memo1, Qt::Key_V, Qt::ControlModifier);
    }
    // A separator taken for a break while editing would raise the count above 4.
    QCOMPARE(form.Memo1->document()->blockCount(), 4);
    QCOMPARE(form.Memo1->text(), engines);
    QTest::mouseClick(form.Panel15, Qt::LeftButton);

    QCOMPARE(readBytes(window.searchPath()), fileBytes(engines));
    QCOMPARE(captions(form),
             (QStringList{QStringLiteral("Line\u2028Sep"), QStringLiteral("Para\u2029Sep"),
                          QStringLiteral("\uFDD0Frame\uFDD1")}));
    QCOMPARE(form.Panel1->caption(), QStringLiteral("Line\u2028Sep"));
}

void TestEditor::failedSaveLeavesTheEditorOpen_data()
{
    // In both rows the file is readable when the editor opens and can no longer be written when
    // Panel15 is clicked.
    QTest::addColumn<bool>("directoryGone");

    QTest::newRow("search.txt turned into a directory") << false;
    QTest::newRow("program directory removed") << true;
}

void TestEditor::failedSaveLeavesTheEditorOpen()
{
    QFETCH(bool, directoryGone);

    Window window(TwoEngines);
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    QTest::mouseClick(form.Panel10, Qt::LeftButton);
    window.typeAtStart(QStringLiteral("New"));
    // QPointer turns null when the button is destroyed. It shows that a failed save leaves the
    // same button standing, which equal captions alone would not prove.
    const QPointer<EngineButton> before = form.engineButtons().first();
    if (directoryGone)
        QVERIFY(window.dir.remove());
    else
        QVERIFY(window.replaceFileByDirectory());

    QTest::mouseClick(form.Panel15, Qt::LeftButton);

    QVERIFY(form.Panel12->isVisible());
    QVERIFY(!before.isNull());
    QCOMPARE(captions(form), QStringList({QStringLiteral("One"), QStringLiteral("Two")}));
    QCOMPARE(form.Memo1->text(), QStringLiteral("New") + TwoEngines);
    QVERIFY(window.services.errors.isEmpty());
}

void TestEditor::unreadableFileShowsTheEditorWithItsOldTextAndReportsIt()
{
    Window window(TwoEngines);
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    // The memo already holds the engines after the start, so text can be typed before the editor
    // is first opened.
    window.typeAtStart(QStringLiteral("Unsaved"));
    QVERIFY(window.replaceFileByDirectory());

    QTest::mouseClick(form.Panel10, Qt::LeftButton);

    QVERIFY(form.Panel12->isVisible());
    QCOMPARE(form.Memo1->text(), QStringLiteral("Unsaved") + TwoEngines);
    QCOMPARE(window.services.errors.size(), 1);
    const QString prefix = QStringLiteral("Cannot open file \"%1\". ").arg(window.searchPath());
    QVERIFY2(window.services.errors.first().startsWith(prefix),
             qPrintable(window.services.errors.first()));
}

void TestEditor::memoReadsItsTextExactly_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    // 0 stands for no key. The key is sent before the typed text: a, then Return, then b gives a,
    // CR LF, b.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");
    // The lines the editor shows.
    QTest::addColumn<int>("lines");

    const Qt::KeyboardModifiers none;
    // LF, CR and CR LF each end a line, which makes three breaks and four lines. setText keeps
    // them as they are, whereas a file opened with Panel10 shows CR LF throughout.
    QTest::newRow("text as set, lone breaks and all")
        << QStringLiteral("a\u00A0b\nc\rd\r\n") << QString() << 0 << none
        << QStringLiteral("a\u00A0b\nc\rd\r\n") << 4;
    QTest::newRow("typed no-break space")
        << QString() << QStringLiteral("a\u00A0b") << 0 << none << QStringLiteral("a\u00A0b") << 1;
    // toPlainText would also give an ordinary space for U+00A0, so the memo must not fall back on
    // it once the text is edited.
    QTest::newRow("loaded no-break space survives an edit")
        << QStringLiteral("x\u00A0y\r\nz") << QStringLiteral("b") << 0 << none
        << QStringLiteral("x\u00A0y\r\nzb") << 2;
    QTest::newRow("Enter") << QStringLiteral("a") << QStringLiteral("b") << int(Qt::Key_Return)
                           << none << QStringLiteral("a\r\nb") << 2;
    // Qt's text edits normally answer Shift+Enter with U+2028 inside the same block; the memo must
    // start a new line instead, hence 2 blocks and CR LF.
    QTest::newRow("Shift+Enter") << QStringLiteral("a") << QStringLiteral("b")
                                 << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << QStringLiteral("a\r\nb") << 2;
    QTest::newRow("Shift+Enter on the keypad")
        << QStringLiteral("a") << QStringLiteral("b") << int(Qt::Key_Enter)
        << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::KeypadModifier) << QStringLiteral("a\r\nb")
        << 2;
    QTest::newRow("loaded separators survive typing")
        << QStringLiteral("a\u2028b\u2029c\uFDD0d\uFDD1") << QStringLiteral("e") << 0 << none
        << QStringLiteral("a\u2028b\u2029c\uFDD0d\uFDD1e") << 1;
    QTest::newRow("non-BMP character") << QString() << QStringLiteral("\U0001F600") << 0 << none
                                       << QStringLiteral("\U0001F600") << 1;
}

void TestEditor::memoReadsItsTextExactly()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    QFETCH(int, lines);

    Window window;
    EngineListEdit &memo = *window.form->Memo1;
    memo.setText(initial);
    // The rows expect their key and text at the end, wherever setText leaves the cursor.
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    if (key != 0)
        QTest::keyClick(&memo, static_cast<Qt::Key>(key), modifiers);
    if (!typed.isEmpty())
        typeText(&memo, typed);

    QCOMPARE(memo.text(), expected);
    QCOMPARE(memo.document()->blockCount(), lines);
}

void TestEditor::tabMovesTheFocusOutOfTheMemo()
{
    Window window(TwoEngines);
    TForm1 &form = *window.form;
    QVERIFY(window.showAndStart());
    // hasFocus is true only in the active window, so without this both focus checks would fail.
    QVERIFY(window.activate());
    QTest::mouseClick(form.Panel10, Qt::LeftButton);
    form.Memo1->setFocus(Qt::OtherFocusReason);
    QVERIFY(form.Memo1->hasFocus());

    QTest::keyClick(form.Memo1, Qt::Key_Tab);

    QVERIFY(form.Edit1->hasFocus());
    // Tab must move on without leaving a tab character in the text.
    QCOMPARE(form.Memo1->text(), TwoEngines);
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
