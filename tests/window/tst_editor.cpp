// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/formfixture.h"

#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTextDocument>

using namespace Tarvolin;

namespace {

// Two entries in the form the editor's text has: caption, bar, address prefix, and CR LF after
// both lines. Tests compare the editor's text with this constant directly, so its breaks must stay
// CR LF, although a save writes LF.
const QString TwoEngines = QStringLiteral("One|https://one.example/?q=\r\n"
                                          "Two|https://two.example/?q=\r\n");

// Typed at the start of the editor text.
void typeAtStart(const FormFixture &window, const QString &text)
{
    // Ctrl+Home puts the cursor before the first entry wherever it stood, so the typed text joins
    // that entry's caption: "New" turns "One" into "NewOne", which is what the grid then shows.
    QTest::keyClick(window.engineListEdit(), Qt::Key_Home, Qt::ControlModifier);
    FormFixture::typeInto(window.engineListEdit(), text);
}

} // namespace

// The tests build a FormFixture of their own, so no window carries over from one to the next. The
// usual path is to write the engine text, start the window, open the editor with a click, type,
// then save or close, and compare the file's bytes, the editor's text and the grid's captions. The
// engine text is written before start(), because the window reads it then.
class TestEditor final : public QObject
{
    Q_OBJECT

private slots:
    void editDoesNothingWithoutTheFile();
    void editShowsTheFileInFrontOfTheGrid();
    void saveWritesTheChangedTextAndShowsItInTheGrid();
    void saveEndsTheLastLineWithABreak();
    void saveOfAnEmptyTextWritesAnEmptyFileAndEmptiesTheGrid();
    void closeKeepsTheUnsavedTextUntilTheNextEdit();
    void separatorCharactersSurviveEditAndSave_data();
    void separatorCharactersSurviveEditAndSave();
    void failedSaveLeavesTheEditorOpen_data();
    void failedSaveLeavesTheEditorOpen();
    void unreadableFileShowsTheEditorWithItsOldTextAndReportsIt();
    void engineListReadsItsTextExactly_data();
    void engineListReadsItsTextExactly();
    void tabMovesTheFocusOutOfTheEngineList();
};

void TestEditor::editDoesNothingWithoutTheFile()
{
    FormFixture window;
    QVERIFY(window.start(Shown::Exposed));
    // A marker: a click that cleared or reloaded the list would lose it.
    window.engineListEdit()->setText(QStringLiteral("kept"));

    QTest::mouseClick(window.editButton(), Qt::LeftButton);

    QVERIFY(window.editor()->isHidden());
    QCOMPARE(window.engineListEdit()->text(), QStringLiteral("kept"));
    // A missing file is not reported, whereas a search.txt that exists but cannot be read adds an
    // error.
    QVERIFY(window.services.errors.isEmpty());
    QVERIFY(!QFile::exists(window.searchPath()));
}

void TestEditor::editShowsTheFileInFrontOfTheGrid()
{
    FormFixture window;
    window.writeEngineText(TwoEngines);
    QVERIFY(window.start(Shown::Exposed));
    // This marker and the file rewritten below make sure that the text compared later was read at
    // the click and is not left over from start().
    window.engineListEdit()->setText(QStringLiteral("replaced by the file"));
    // Lone breaks in the file read as CR LF.
    window.writeEngineText(QStringLiteral("A|http://a/\nB|http://b/\r"));

    QTest::mouseClick(window.editButton(), Qt::RightButton);

    QVERIFY(window.editor()->isVisible());
    // childAt() returns the innermost visible child at a point. The text viewport at the centre
    // shows that the editor covers the grid, which isVisible() does not tell, since a covered
    // widget counts as visible too.
    QCOMPARE(window.contentArea()->childAt(window.contentArea()->rect().center()),
             window.engineListEdit()->viewport());
    QCOMPARE(window.engineListEdit()->text(), QStringLiteral("A|http://a/\r\nB|http://b/\r\n"));
    // The text and the bar share the height without a gap: 559 + 41 = 600, and the bar starts at y
    // = 559.
    QCOMPARE(window.engineListEdit()->geometry(), QRect(0, 0, 860, 559));
    QCOMPARE(window.editorBar()->geometry(), QRect(0, 559, 860, 41));
    QCOMPARE(window.editorCloseButton()->geometry(), QRect(130, 0, 130, 41));
}

void TestEditor::saveWritesTheChangedTextAndShowsItInTheGrid()
{
    FormFixture window;
    window.writeEngineText(TwoEngines);
    QVERIFY(window.start(Shown::Exposed));
    QTest::mouseClick(window.editButton(), Qt::LeftButton);

    // A letter outside ASCII shows the encoding of the saved file: Ä becomes the two UTF-8 bytes
    // C3 84. In the expected literal the hex escape ends before the O, which is no hex digit; a
    // caption starting with A to F there would be swallowed by the escape.
    typeAtStart(window, QStringLiteral("Ä"));
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);

    // Written in the program's form, whatever form the file was read in.
    QCOMPARE(window.fileBytes(QStringLiteral("search.txt")),
             QByteArray("\xC3\x84One|https://one.example/?q=\n"
                        "Two|https://two.example/?q=\n"));
    QCOMPARE(window.engineCaptions(), QStringList({QStringLiteral("ÄOne"), QStringLiteral("Two")}));
    // The first line is the default engine.
    QCOMPARE(window.defaultEngine()->caption(), QStringLiteral("ÄOne"));
    QVERIFY(window.editor()->isHidden());
}

void TestEditor::saveEndsTheLastLineWithABreak()
{
    FormFixture window;
    window.writeEngineText(TwoEngines);
    QVERIFY(window.start(Shown::Exposed));
    QTest::mouseClick(window.editButton(), Qt::LeftButton);

    // The text ends with CR LF, so Ctrl+End lands on the empty last line and one Backspace removes
    // that whole break, leaving "?q=" at the end.
    QTest::keyClick(window.engineListEdit(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(window.engineListEdit(), Qt::Key_Backspace);
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);

    // A text file's last line ends in LF too, so that a line appended to the file is a
    // line of its own.
    QCOMPARE(window.fileBytes(QStringLiteral("search.txt")),
             QByteArray("One|https://one.example/?q=\nTwo|https://two.example/?q=\n"));
    QCOMPARE(window.engineCaptions(), QStringList({QStringLiteral("One"), QStringLiteral("Two")}));
    // A round trip: the next run reads the same two engines, with no blank cell.
    window.restart();
    QCOMPARE(window.engineCaptions(), QStringList({QStringLiteral("One"), QStringLiteral("Two")}));
}

void TestEditor::saveOfAnEmptyTextWritesAnEmptyFileAndEmptiesTheGrid()
{
    FormFixture window;
    window.writeEngineText(TwoEngines);
    QVERIFY(window.start(Shown::Exposed));
    QCOMPARE(window.form->engineButtons().size(), 2);
    QTest::mouseClick(window.editButton(), Qt::LeftButton);

    QTest::keyClick(window.engineListEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window.engineListEdit(), Qt::Key_Delete);
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);

    // The closing break belongs to a last line with text. An empty text gets none, so the file has
    // zero bytes and not a single LF.
    QCOMPARE(window.fileBytes(QStringLiteral("search.txt")), QByteArray());
    QVERIFY(window.form->engineButtons().isEmpty());
    QVERIFY(window.editor()->isHidden());
}

void TestEditor::closeKeepsTheUnsavedTextUntilTheNextEdit()
{
    FormFixture window;
    window.writeEngineText(TwoEngines);
    QVERIFY(window.start(Shown::Exposed));
    QTest::mouseClick(window.editButton(), Qt::LeftButton);
    typeAtStart(window, QStringLiteral("New"));

    QTest::mouseClick(window.editorCloseButton(), Qt::LeftButton);
    QVERIFY(window.editor()->isHidden());
    // The bytes are still those the fixture wrote, in UTF-16: closing neither saves the typed text
    // nor converts the file to the program's form.
    QCOMPARE(window.fileBytes(QStringLiteral("search.txt")), utf16TextBytes(TwoEngines));
    QCOMPARE(window.engineCaptions(), QStringList({QStringLiteral("One"), QStringLiteral("Two")}));

    // The next rebuild takes the unsaved text.
    QTest::mouseClick(window.zoomInButton(), Qt::LeftButton);
    QCOMPARE(window.engineCaptions(),
             QStringList({QStringLiteral("NewOne"), QStringLiteral("Two")}));

    // Edit loads the file again, so the unsaved "New" is dropped from the text although the grid
    // has just shown it.
    QTest::mouseClick(window.editButton(), Qt::LeftButton);
    QVERIFY(window.editor()->isVisible());
    QCOMPARE(window.engineListEdit()->text(), TwoEngines);
}

// U+2028, U+2029, U+FDD0 and U+FDD1 are characters of their entries, whatever the
// document behind the editor makes of them: none of them breaks a line.
void TestEditor::separatorCharactersSurviveEditAndSave_data()
{
    QTest::addColumn<QString>("edit");

    QTest::newRow("a letter typed and deleted") << "type";
    QTest::newRow("a letter typed and undone") << "undo";
    QTest::newRow("everything cut and pasted back") << "cut";
}

void TestEditor::separatorCharactersSurviveEditAndSave()
{
    QFETCH(QString, edit);

    const QString engines = QStringLiteral("Line\u2028Sep|https://one.example/?q=\r\n"
                                           "Para\u2029Sep|https://two.example/?q=\r\n"
                                           "\uFDD0Frame\uFDD1|https://three.example/?q=\r\n");
    FormFixture window;
    window.writeEngineText(engines);
    QVERIFY(window.start(Shown::Exposed));
    QTest::mouseClick(window.editButton(), Qt::LeftButton);
    // Three lines and the empty one after the last break.
    QCOMPARE(window.engineListEdit()->document()->blockCount(), 4);

    if (edit == QLatin1String("type")) {
        typeAtStart(window, QStringLiteral("x"));
        QTest::keyClick(window.engineListEdit(), Qt::Key_Backspace);
    } else if (edit == QLatin1String("undo")) {
        typeAtStart(window, QStringLiteral("x"));
        QTest::keyClick(window.engineListEdit(), Qt::Key_Z, Qt::ControlModifier);
    } else {
        QTest::keyClick(window.engineListEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.engineListEdit(), Qt::Key_X, Qt::ControlModifier);
        // An empty document proves that the cut took everything, so the text compared below can
        // have come from the paste alone.
        QVERIFY(window.engineListEdit()->document()->isEmpty());
        QTest::keyClick(window.engineListEdit(), Qt::Key_V, Qt::ControlModifier);
    }
    // The count shows that no separator became a line break in the document; the text shows that
    // they are still the same characters.
    QCOMPARE(window.engineListEdit()->document()->blockCount(), 4);
    QCOMPARE(window.engineListEdit()->text(), engines);
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);

    QCOMPARE(window.fileBytes(QStringLiteral("search.txt")),
             engines.toUtf8().replace("\r\n", "\n"));
    QCOMPARE(window.engineCaptions(),
             (QStringList{QStringLiteral("Line\u2028Sep"), QStringLiteral("Para\u2029Sep"),
                          QStringLiteral("\uFDD0Frame\uFDD1")}));
    QCOMPARE(window.defaultEngine()->caption(), QStringLiteral("Line\u2028Sep"));
}

void TestEditor::failedSaveLeavesTheEditorOpen_data()
{
    QTest::addColumn<bool>("directoryGone");

    QTest::newRow("search.txt turned into a directory") << false;
    QTest::newRow("file folder removed") << true;
}

void TestEditor::failedSaveLeavesTheEditorOpen()
{
    QFETCH(bool, directoryGone);

    FormFixture window;
    window.writeEngineText(TwoEngines);
    QVERIFY(window.start(Shown::Exposed));
    QTest::mouseClick(window.editButton(), Qt::LeftButton);
    typeAtStart(window, QStringLiteral("New"));
    // A QPointer turns null when its button is destroyed. The captions alone would not reveal a
    // rebuild from the old entries, as new buttons would show the same two names.
    const QPointer<EngineButton> before = window.form->engineButtons().first();
    // Two ways to make the write fail: the folder that held search.txt is gone, or a directory
    // sits at the file's path.
    if (directoryGone)
        QVERIFY(window.dir.remove());
    else
        QVERIFY(window.replaceByDirectory(QStringLiteral("search.txt")));

    QTest::mouseClick(window.saveButton(), Qt::LeftButton);

    QVERIFY(window.editor()->isVisible());
    QVERIFY(!before.isNull());
    QCOMPARE(window.engineCaptions(), QStringList({QStringLiteral("One"), QStringLiteral("Two")}));
    QCOMPARE(window.engineListEdit()->text(), QStringLiteral("New") + TwoEngines);
    QVERIFY(window.services.errors.isEmpty());
}

void TestEditor::unreadableFileShowsTheEditorWithItsOldTextAndReportsIt()
{
    FormFixture window;
    window.writeEngineText(TwoEngines);
    QVERIFY(window.start(Shown::Exposed));
    // The window filled the list from the file at start, so typing works before the editor is
    // opened and puts "Unsaved" in front of the first entry.
    typeAtStart(window, QStringLiteral("Unsaved"));
    // A directory at the path exists but cannot be read as a file. That sets this case apart from
    // the missing file, where the editor stays hidden.
    QVERIFY(window.replaceByDirectory(QStringLiteral("search.txt")));

    QTest::mouseClick(window.editButton(), Qt::LeftButton);

    QVERIFY(window.editor()->isVisible());
    QCOMPARE(window.engineListEdit()->text(), QStringLiteral("Unsaved") + TwoEngines);
    // The whole list is compared, so exactly one report is expected, with the full path in place
    // of %1.
    QCOMPARE(
        window.services.errors,
        QStringList{
            QStringLiteral("Cannot open file \"%1\". Is a directory").arg(window.searchPath())});
}

void TestEditor::engineListReadsItsTextExactly_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");
    // The lines the editor shows.
    QTest::addColumn<int>("lines");

    const Qt::KeyboardModifiers none;
    // Text set from code comes back with its breaks as they were. LF, CR and CR LF each end a
    // line, which makes four lines with the empty last one, yet none is rewritten.
    QTest::newRow("text as set, lone breaks and all")
        << QStringLiteral("a\u00A0b\nc\rd\r\n") << QString() << 0 << none
        << QStringLiteral("a\u00A0b\nc\rd\r\n") << 4;
    QTest::newRow("typed no-break space")
        << QString() << QStringLiteral("a\u00A0b") << 0 << none << QStringLiteral("a\u00A0b") << 1;
    QTest::newRow("loaded no-break space survives an edit")
        << QStringLiteral("x\u00A0y\r\nz") << QStringLiteral("b") << 0 << none
        << QStringLiteral("x\u00A0y\r\nzb") << 2;
    QTest::newRow("Enter") << QStringLiteral("a") << QStringLiteral("b") << int(Qt::Key_Return)
                           << none << QStringLiteral("a\r\nb") << 2;
    // Qt's text editors insert a line separator, U+2028, for Shift+Enter by default. Here it has
    // to be a true break: CR LF in the text and a second line in the document.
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
    // A character outside the BMP takes two UTF-16 units in a QString, so both halves must arrive,
    // in order.
    QTest::newRow("non-BMP character") << QString() << QStringLiteral("\U0001F600") << 0 << none
                                       << QStringLiteral("\U0001F600") << 1;
}

void TestEditor::engineListReadsItsTextExactly()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);
    QFETCH(int, lines);

    FormFixture window;
    window.createForm();
    EngineListEdit &engineList = *window.engineListEdit();
    engineList.setText(initial);
    // With the cursor at the end, the key and then the typed text follow the initial text: "a",
    // Return and "b" give "a\r\nb". A key of 0 stands for no key press.
    QTest::keyClick(&engineList, Qt::Key_End, Qt::ControlModifier);
    if (key != 0)
        QTest::keyClick(&engineList, static_cast<Qt::Key>(key), modifiers);
    if (!typed.isEmpty())
        FormFixture::typeInto(&engineList, typed);

    QCOMPARE(engineList.text(), expected);
    QCOMPARE(engineList.document()->blockCount(), lines);
}

void TestEditor::tabMovesTheFocusOutOfTheEngineList()
{
    FormFixture window;
    window.writeEngineText(TwoEngines);
    // hasFocus() holds only in the active window, hence Active here where the other tests make do
    // with Exposed.
    QVERIFY(window.start(Shown::Active));
    QTest::mouseClick(window.editButton(), Qt::LeftButton);
    window.engineListEdit()->setFocus(Qt::OtherFocusReason);
    QVERIFY(window.engineListEdit()->hasFocus());

    QTest::keyClick(window.engineListEdit(), Qt::Key_Tab);

    QVERIFY(window.queryBox()->hasFocus());
    QCOMPARE(window.engineListEdit()->text(), TwoEngines);
}

// QTEST_MAIN supplies a main() with the QApplication that widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
