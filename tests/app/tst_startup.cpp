/*
 * Checks what the program reads at start-up, what it writes when it closes, and what becomes of
 * the files when either fails. A test fills a program directory, creates the form, usually calls
 * Timer1Timer() itself to run the start-up at a known moment, then closes the form and reads
 * settings.txt and hist.txt back. The two halves depend on each other: the start-up stops at its
 * first failure, and how far it came decides which existing files the close may replace.
 */
#include "app/ownstyle.h"
#include "app/tform1.h"
#include "common/formfixture.h"
#include "common/specialfiles.h"
#include "searchbar/textlistmodel.h"
#include "textfiles/textlistfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

using namespace Tarvolin;

namespace {

// How a file that exists is kept from being read.
enum class Unreadable { No, Directory, Fifo, LinkToDevZero, LargerThanTheLimit };

// Each line holds a name and an address with "|" between them. engineText is the same list as the
// editor holds it, with a line end after the last line too, so the two must be changed together.
const QStringList engineLines = {QStringLiteral("Web|https://web.example/search?q="),
                                 QStringLiteral("Wiki|https://wiki.example/?s=")};
const QString engineText =
    QStringLiteral("Web|https://web.example/search?q=\r\nWiki|https://wiki.example/?s=\r\n");
const QStringList historyLines = {QStringLiteral("newest query"), QStringLiteral("older query")};
// The order is that of settingsLines() and captions(): colour, edit, page, save, close, folder. No
// caption equals its default below, so a comparison shows whether the file was applied.
const QStringList customCaptions = {QStringLiteral("Farbe"), QStringLiteral("Bearbeiten"),
                                    QStringLiteral("Seite"), QStringLiteral("Sichern"),
                                    QStringLiteral("Zu"),    QStringLiteral("Ordner")};
const QStringList defaultCaptions = {QStringLiteral("Color"), QStringLiteral("Edit"),
                                     QStringLiteral("Page"),  QStringLiteral("Save"),
                                     QStringLiteral("Close"), QStringLiteral("Folder")};

// Needs six captions, as at() does not accept an index past the end. The order of the lines is
// also the one the program writes, since the close tests compare the whole file with this list.
QStringList settingsLines(const QString &colourText, const QStringList &captions)
{
    return {QStringLiteral("Color1=") + colourText,
            QStringLiteral("ButtonColor=") + captions.at(0),
            QStringLiteral("ButtonEdit=") + captions.at(1),
            QStringLiteral("ButtonPage=") + captions.at(2),
            QStringLiteral("ButtonSave=") + captions.at(3),
            QStringLiteral("ButtonClose=") + captions.at(4),
            QStringLiteral("ButtonFolder=") + captions.at(5)};
}

// "query 0" comes first and so is the newest. A shorter list is the beginning of a longer one,
// which lets a cut history be compared with numberedQueries(401).
QStringList numberedQueries(int count)
{
    QStringList queries;
    for (int i = 0; i < count; ++i)
        queries.append(QStringLiteral("query %1").arg(i));
    return queries;
}

// The program directory of one test, with its files read back as the program left
// them, and the window over it once createForm() made it.
class Program final : public FormFixture
{
public:
    Program()
        : FormFixture(Later{})
    {}

    QString path() const { return dir.path(); }
    QString file(const QString &name) const { return dir.filePath(name); }
    // Uses the program's own SaveTextList(), so the file has the program's text form. Where the
    // exact bytes matter, writeBytes() is the one to use.
    void writeList(const QString &name, const QStringList &lines) const
    {
        SaveTextList(file(name), lines);
    }
    void writeBytes(const QString &name, const QByteArray &bytes) const
    {
        QFile out(file(name));
        // A failed check in a helper marks the test as failed but returns only from the helper;
        // the test function goes on.
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(bytes), bytes.size());
    }
    // The lines of a text list file; a file that cannot be read gives one line saying so.
    QStringList lines(const QString &name) const
    {
        // The message takes the place of the lines, so a comparison with the expected list fails
        // and prints the reason.
        try {
            return LoadTextList(file(name));
        } catch (const TextFileError &failure) {
            return {failure.message()};
        }
    }
    // A name that cannot be opened gives the same empty result as an empty file. Not for a FIFO or
    // a link to /dev/zero: opening the one can block, and reading the other never ends.
    QByteArray bytes(const QString &name) const
    {
        QFile in(file(name));
        if (!in.open(QIODevice::ReadOnly))
            return {};
        return in.readAll();
    }
    // A directory where the program expects a file: it exists, but cannot be read
    // or written as a file.
    void makeDirectory(const QString &name) const { QDir(path()).mkdir(name); }
    // Something that exists where the program expects a file but is refused for reading.
    [[nodiscard]] bool makeUnreadable(const QString &name, Unreadable how) const
    {
        // No creates nothing and returns false, so a QVERIFY around such a call fails. Callers
        // therefore sort that value out first.
        switch (how) {
        case Unreadable::No:
            return false;
        case Unreadable::Directory:
            return makeSpecialFile(SpecialFile::Directory, file(name));
        case Unreadable::Fifo:
            return makeSpecialFile(SpecialFile::Fifo, file(name));
        case Unreadable::LinkToDevZero:
            return makeSpecialFile(SpecialFile::LinkToDevZero, file(name));
        case Unreadable::LargerThanTheLimit:
            // The text at the start is a valid setting, and the length is one byte over the limit.
            // Being sparse, the file has this length without taking the space on disk.
            return writeSparseFile(file(name), encodeTextFile(u"Color1=clWhite\r\n"),
                                   MaxTextFileBytes + 1);
        }
        return false;
    }
    // What stands at the name, as ls -lL shows it: type and size, and a link's target.
    QString describe(const QString &name) const
    {
        // Comparing these three avoids reading the content, which for a FIFO or /dev/zero might
        // not end. A directory's own size depends on the file system, so it counts as 0.
        const QFileInfo info(file(name));
        return QStringLiteral("%1 %2 %3")
            .arg(QChar::fromLatin1(fileTypeOf(file(name))))
            .arg(info.isDir() ? 0 : info.size())
            .arg(info.symLinkTarget());
    }
    void replaceByDirectory(const QString &name) const
    {
        // mkdir() fails while a file has the name, so the file has to go first.
        QFile::remove(file(name));
        makeDirectory(name);
    }

    // The window as the start-up finds it: shown, active, and the focus somewhere
    // other than the query box.
    [[nodiscard]] bool showActiveFocusElsewhere()
    {
        // hasFocus() is true only in an active window, so activation comes before the focus.
        if (!showActive())
            return false;
        // With the focus on ListBox1, the start-up's last step can be seen to move it to Edit1.
        form->ListBox1->setFocus();
        return form->ListBox1->hasFocus();
    }
};

// A control's own colour as text, so that a failure shows both values.
QString own(std::optional<TColor> color)
{
    return color ? ColorToText(*color) : QStringLiteral("(follows its parent)");
}

// Panel5 holds the colour caption, followed by edit, page, save, close and folder, so the result
// can be compared directly with the lists above.
QStringList captions(const TForm1 &form)
{
    return {form.Panel5->caption(),  form.Panel10->caption(), form.Panel11->caption(),
            form.Panel15->caption(), form.Panel2->caption(),  form.Panel28->caption()};
}

// The colour of an engine button's right grid strip, as painted.
QColor stripColor(EngineButton *button)
{
    const QImage image = button->grab().toImage();
    // The last column, half way down: an image 60 wide and 40 high is read at (59, 20).
    return image.pixelColor(image.width() - 1, image.height() / 2);
}

} // namespace

// Lets the columns of a test table hold an Unreadable. The macro has to stand outside any
// namespace and before the type is first used in a column.
Q_DECLARE_METATYPE(Unreadable)

class TestStartup final : public QObject
{
    Q_OBJECT

private slots:
    void startUpWithNoFilesKeepsTheDefaults();
    void startUpRunsItsStepsInOrderAndStopsAtTheFirstFailure_data();
    void startUpRunsItsStepsInOrderAndStopsAtTheFirstFailure();
    void startUpRunsOnlyOnce_data();
    void startUpRunsOnlyOnce();
    void failedStartUpLeavesExistingFilesAsTheyWere_data();
    void failedStartUpLeavesExistingFilesAsTheyWere();
    void closeLeavesAnUnreadableHistoryInPlace_data();
    void closeLeavesAnUnreadableHistoryInPlace();
    void closeCreatesBothFilesWhenNoneExisted();
    void closeCutsTheHistoryToItsNewest401Entries_data();
    void closeCutsTheHistoryToItsNewest401Entries();
    void everyWayOfClosingWritesBothFiles_data();
    void everyWayOfClosingWritesBothFiles();
    void settingsWriteFailureLeavesTheHistoryUncutAndUnwritten();
};

void TestStartup::startUpWithNoFilesKeepsTheDefaults()
{
    Program program;
    TForm1 &form = program.createForm();
    QVERIFY(program.showActiveFocusElsewhere());
    // Empty before the start-up, so the "EN" checked further down can only come from it.
    QCOMPARE(form.Panel24->caption(), QString());

    // Called directly, the start-up is finished when the call returns, without waiting for the
    // timer.
    form.Timer1Timer();

    QCOMPARE(form.windowColor(), DefaultWindowColor);
    QCOMPARE(captions(form), defaultCaptions);
    QCOMPARE(form.engineListText(), QString());
    QVERIFY(form.engineButtons().isEmpty());
    QCOMPARE(form.historyModel().size(), 0);
    // Missing files are no failure: the start-up went on to its last step, which sets the
    // indicator and the focus.
    QCOMPARE(form.Panel24->caption(), QStringLiteral("EN"));
    QVERIFY(form.Edit1->hasFocus());
    // The theme ran on the default window colour: dark, search bar black.
    QCOMPARE(own(ownColor(form.Panel16)), own(0x00000000));
    QCOMPARE(own(ownFontColor(form.Edit1)), own(0x00D6D6FF));
    QVERIFY(program.services.errors.isEmpty());
    // The start-up puts nothing into settings.txt; writing is left to the close.
    QCOMPARE(program.bytes(QStringLiteral("settings.txt")), QByteArray());
}

// Each row breaks one file; the steps before it must have happened and none after
// it. stepsDone counts the steps that completed: 1 settings, 2 engine list, 3 theme
// and grid, 4 history, 5 indicator and focus.
void TestStartup::startUpRunsItsStepsInOrderAndStopsAtTheFirstFailure_data()
{
    QTest::addColumn<QString>("colourText");
    QTest::addColumn<QString>("unreadableFile");
    QTest::addColumn<Unreadable>("how");
    QTest::addColumn<int>("stepsDone");

    QTest::newRow("all three files readable") << "$00FFFFFF" << QString() << Unreadable::No << 5;
    // The file can be read in this row, but its colour text is refused, so the captions in the
    // same file are not applied either.
    QTest::newRow("colour is not a colour") << "#FFFFFF" << QString() << Unreadable::No << 0;
    // Each file that exists but cannot be read stops the start-up at its step, and
    // none of them keeps the window from answering.
    const struct
    {
        const char *file;
        const char *what;
        // Steps completed before this file fails. The theme and the grid come between the engine
        // list and the history, hence 0, 1 and 3.
        int stepsDone;
    } files[] = {{"settings.txt", "settings file", 0},
                 {"search.txt", "engine list", 1},
                 {"hist.txt", "history", 3}};
    const struct
    {
        Unreadable how;
        const char *what;
    } ways[] = {{Unreadable::Directory, "is a directory"},
                {Unreadable::Fifo, "is a FIFO"},
                {Unreadable::LinkToDevZero, "links to /dev/zero"},
                {Unreadable::LargerThanTheLimit, "is larger than 64 MiB"}};
    // Three files times four ways give twelve rows, besides the two written out above.
    for (const auto &file : files) {
        for (const auto &way : ways) {
            QTest::addRow("%s %s", file.what, way.what)
                << "$00FFFFFF" << QString::fromLatin1(file.file) << way.how << file.stepsDone;
        }
    }
}

void TestStartup::startUpRunsItsStepsInOrderAndStopsAtTheFirstFailure()
{
    QFETCH(QString, colourText);
    QFETCH(QString, unreadableFile);
    QFETCH(Unreadable, how);
    QFETCH(int, stepsDone);

    Program program;
    // In rows that name no file, all three are written as proper lists. A failed check returns
    // from the lambda only, so the other files are still placed.
    const auto place = [&](const QString &name, const QStringList &lines) {
        if (name == unreadableFile)
            QVERIFY(program.makeUnreadable(name, how));
        else
            program.writeList(name, lines);
    };
    place(QStringLiteral("settings.txt"), settingsLines(colourText, customCaptions));
    place(QStringLiteral("search.txt"), engineLines);
    place(QStringLiteral("hist.txt"), historyLines);

    TForm1 &form = program.createForm();
    QVERIFY(program.showActiveFocusElsewhere());
    form.Timer1Timer();

    // 1: the colour first, then the captions.
    QCOMPARE(form.windowColor(), stepsDone >= 1 ? TColor{0x00FFFFFF} : DefaultWindowColor);
    // Each expected value compares stepsDone with the number of its own step. With a broken
    // hist.txt it is 3: colours, captions, engine text and buttons must be new, while the history
    // and the indicator are empty and ListBox1 keeps the focus.
    QCOMPARE(captions(form), stepsDone >= 1 ? customCaptions : defaultCaptions);
    // 2: the engine list goes into the editor text.
    QCOMPARE(form.engineListText(), stepsDone >= 2 ? engineText : QString());
    // 3: the theme from the colour just read, then the grid in the new search bar colour.
    QCOMPARE(own(ownColor(form.Panel16)), own(stepsDone >= 3 ? 0x00696969 : DefaultWindowColor));
    QCOMPARE(own(ownFontColor(form.Edit1)), own(stepsDone >= 3 ? 0x00FFFFFF : DefaultFontColor));
    QCOMPARE(form.engineButtons().size(), stepsDone >= 3 ? 2 : 0);
    // Panel1 ends up with the address of the first engine, the part after "|".
    QCOMPARE(form.Panel1->hint(),
             stepsDone >= 3 ? QStringLiteral("https://web.example/search?q=") : QString());
    // The strip has the search bar colour that the theme sets, 0x69 in each channel. A grid built
    // before the theme would show the old colour here.
    if (stepsDone >= 3)
        QCOMPARE(stripColor(form.engineButtons().first()), QColor(0x69, 0x69, 0x69));
    // 4: the history.
    QCOMPARE(form.historyModel().texts(), stepsDone >= 4 ? historyLines : QStringList());
    // 5: the indicator, then the focus.
    QCOMPARE(form.Panel24->caption(), stepsDone >= 5 ? QStringLiteral("EN") : QString());
    QCOMPARE(form.Edit1->hasFocus(), stepsDone >= 5);
    QCOMPARE(form.ListBox1->hasFocus(), stepsDone < 5);

    // The timer must be off after a failure as well, or the start-up would run again. The failure
    // also stays silent, with no error recorded.
    QVERIFY(!form.Timer1->isActive());
    QVERIFY(program.services.errors.isEmpty());
}

void TestStartup::startUpRunsOnlyOnce_data()
{
    QTest::addColumn<QString>("colourText");
    QTest::addColumn<TColor>("colourAfterStartUp");
    QTest::addColumn<QStringList>("captionsAfterStartUp");
    QTest::addColumn<QStringList>("historyAfterStartUp");

    QTest::newRow("after a start-up that succeeded")
        << "clWhite" << TColor{0x00FFFFFF} << customCaptions << historyLines;
    // The file holds customCaptions in this row too. The colour is read before the captions and
    // the history, so all of them keep their defaults.
    QTest::newRow("after a start-up that failed")
        << "no colour" << DefaultWindowColor << defaultCaptions << QStringList();
}

void TestStartup::startUpRunsOnlyOnce()
{
    QFETCH(QString, colourText);
    QFETCH(TColor, colourAfterStartUp);
    QFETCH(QStringList, captionsAfterStartUp);
    QFETCH(QStringList, historyAfterStartUp);

    Program program;
    program.writeList(QStringLiteral("settings.txt"), settingsLines(colourText, customCaptions));
    program.writeList(QStringLiteral("hist.txt"), historyLines);
    // This form is built directly, so its own timer starts the run. services is declared before
    // the form that uses it and is therefore destroyed after it.
    FakeDesktopServices services;
    services.layouts = {{QStringLiteral("us"), QString()}, {QStringLiteral("de"), QString()}};
    TForm1 form(services, program.path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Only the start-up stops the timer.
    QTRY_VERIFY(!form.Timer1->isActive());
    const QString indicator = form.Panel24->caption();

    // What a second run would pick up.
    program.writeList(
        QStringLiteral("settings.txt"),
        settingsLines(QStringLiteral("clBlack"), QStringList(6, QStringLiteral("x"))));
    // Colour, captions and history in the files now differ from the expected values of both rows,
    // so a second run would show in the comparisons. The other layout does the same for the
    // indicator.
    program.writeList(QStringLiteral("hist.txt"), {QStringLiteral("written later")});
    services.activeLayout = 1;

    // The handlers are called directly, with the window restored in between. Each wait of 100 ms
    // is five times the timer's interval of 20 ms, so a timer started again would have fired.
    form.Panel9MouseDown(form.Panel9, Qt::LeftButton);
    QTest::qWait(100);
    form.showNormal();
    form.Panel6MouseDown(form.Panel6, Qt::LeftButton);
    form.Panel7MouseDown(form.Panel7, Qt::LeftButton);
    QTest::qWait(100);

    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(form.windowColor(), colourAfterStartUp);
    QCOMPARE(captions(form), captionsAfterStartUp);
    QCOMPARE(form.historyModel().texts(), historyAfterStartUp);
    QCOMPARE(form.Panel24->caption(), indicator);
}

// A start-up that stopped early never read the history (nor, with a bad colour,
// applied the settings): closing must not replace the user's files with the
// defaults. A file that does not exist is still created.
void TestStartup::failedStartUpLeavesExistingFilesAsTheyWere_data()
{
    QTest::addColumn<Unreadable>("settingsUnreadable");
    QTest::addColumn<bool>("historyExists");

    // A history that is present must stay byte for byte; a missing one is created with the search
    // of this run. The table has both cases.
    QTest::newRow("bad colour, history present") << Unreadable::No << true;
    QTest::newRow("bad colour, history missing") << Unreadable::No << false;
    QTest::newRow("settings a directory, history present") << Unreadable::Directory << true;
    QTest::newRow("settings a directory, history missing") << Unreadable::Directory << false;
    QTest::newRow("settings a FIFO, history present") << Unreadable::Fifo << true;
    QTest::newRow("settings a link to /dev/zero, history present")
        << Unreadable::LinkToDevZero << true;
    QTest::newRow("settings larger than 64 MiB, history present")
        << Unreadable::LargerThanTheLimit << true;
}

void TestStartup::failedStartUpLeavesExistingFilesAsTheyWere()
{
    QFETCH(Unreadable, settingsUnreadable);
    QFETCH(bool, historyExists);

    // Neither file is in the form the program writes, so any rewrite would show.
    const QByteArray settingsBytes = "\xEF\xBB\xBF"
                                     "Color1=#181852\r\nButtonColor=Farbe\r\nButtonEdit=Bearbeiten";
    // UTF-8 with one "\n" and one "\r\n", whereas the program writes a history that begins with
    // the bytes FF FE, as closeCreatesBothFilesWhenNoneExisted() shows.
    const QByteArray historyBytes = "caf\xC3\xA9 au lait\nolder query\r\n";
    const QString settingsName = QStringLiteral("settings.txt");
    Program program;
    if (settingsUnreadable == Unreadable::No)
        program.writeBytes(settingsName, settingsBytes);
    else
        QVERIFY(program.makeUnreadable(settingsName, settingsUnreadable));
    // Taken before the form exists, so a change made by either the start-up or the close would
    // show.
    const QString settingsBefore = program.describe(settingsName);
    if (historyExists)
        program.writeBytes(QStringLiteral("hist.txt"), historyBytes);

    TForm1 &form = program.createForm();
    QVERIFY(program.showActiveFocusElsewhere());
    form.Timer1Timer();
    // Confirms that the start-up did stop at the settings; otherwise the rest would test an
    // ordinary close.
    QCOMPARE(captions(form), defaultCaptions);

    // A search typed in this run.
    form.Edit1->setFocus();
    QTest::keyClicks(form.Edit1, QStringLiteral("https://example.org"));
    // Return opens the address and also enters it in the history, which gives the close something
    // new to write.
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    QCOMPARE(program.services.opened, QStringList{QStringLiteral("https://example.org")});

    QVERIFY(form.close());

    QCOMPARE(program.describe(settingsName), settingsBefore);
    // The bytes are compared only for a regular file; for the other kinds describe() has to do.
    if (settingsUnreadable == Unreadable::No)
        QCOMPARE(program.bytes(settingsName), settingsBytes);
    // The search typed above does not reach an existing file. The entries in it were never read,
    // so writing the list would leave this one search in their place.
    if (historyExists)
        QCOMPARE(program.bytes(QStringLiteral("hist.txt")), historyBytes);
    else
        QCOMPARE(program.lines(QStringLiteral("hist.txt")),
                 QStringList{QStringLiteral("https://example.org")});
}

// The start-up read the settings and stopped at the history: the settings are
// written at the close as always, and whatever stands in the history's place stays.
void TestStartup::closeLeavesAnUnreadableHistoryInPlace_data()
{
    QTest::addColumn<Unreadable>("how");

    QTest::newRow("a directory") << Unreadable::Directory;
    QTest::newRow("a FIFO") << Unreadable::Fifo;
    QTest::newRow("a link to /dev/zero") << Unreadable::LinkToDevZero;
    QTest::newRow("larger than 64 MiB") << Unreadable::LargerThanTheLimit;
}

void TestStartup::closeLeavesAnUnreadableHistoryInPlace()
{
    QFETCH(Unreadable, how);

    const QString historyName = QStringLiteral("hist.txt");
    Program program;
    // A valid colour other than the default: if the close wrote defaults, the comparison at the
    // end would fail.
    program.writeList(QStringLiteral("settings.txt"),
                      settingsLines(QStringLiteral("$00302010"), customCaptions));
    QVERIFY(program.makeUnreadable(historyName, how));
    const QString historyBefore = program.describe(historyName);

    TForm1 &form = program.createForm();
    QVERIFY(program.showActiveFocusElsewhere());
    form.Timer1Timer();
    // The custom captions show that the settings step passed, the empty model that the history
    // step did not.
    QCOMPARE(captions(form), customCaptions);
    QCOMPARE(form.historyModel().size(), 0);
    form.Edit1->setFocus();
    QTest::keyClicks(form.Edit1, QStringLiteral("https://example.org"));
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    QCOMPARE(program.services.opened, QStringList{QStringLiteral("https://example.org")});

    QVERIFY(form.close());

    QCOMPARE(program.describe(historyName), historyBefore);
    QCOMPARE(program.lines(QStringLiteral("settings.txt")),
             settingsLines(QStringLiteral("$00302010"), customCaptions));
}

void TestStartup::closeCreatesBothFilesWhenNoneExisted()
{
    Program program;
    TForm1 &form = program.createForm();
    // The window is never shown in this test; start-up and close work without that.
    form.Timer1Timer();

    QVERIFY(form.close());

    // The text form runs from blue to red: $00181852 is blue 0x18 = 24, green 24 and red 0x52 =
    // 82.
    QCOMPARE(program.lines(QStringLiteral("settings.txt")),
             settingsLines(QStringLiteral("$00181852"), defaultCaptions));
    // An empty history still makes a file, which holds just the two bytes of the UTF-16
    // little-endian byte order mark.
    QCOMPARE(program.bytes(QStringLiteral("hist.txt")), QByteArray("\xFF\xFE"));
}

void TestStartup::closeCutsTheHistoryToItsNewest401Entries_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("written");

    // The limit is 401: of 1000 entries 599 are dropped, of 402 just one, while 401 and 3 stay
    // whole.
    QTest::newRow("1000 entries") << 1000 << 401;
    QTest::newRow("402 entries") << 402 << 401;
    QTest::newRow("401 entries") << 401 << 401;
    QTest::newRow("3 entries") << 3 << 3;
}

void TestStartup::closeCutsTheHistoryToItsNewest401Entries()
{
    QFETCH(int, entries);
    QFETCH(int, written);

    Program program;
    program.writeList(QStringLiteral("hist.txt"), numberedQueries(entries));
    TForm1 &form = program.createForm();
    form.Timer1Timer();
    // The start-up loads the whole file, however long; the cut comes only at the close.
    QCOMPARE(form.historyModel().size(), entries);

    QVERIFY(form.close());

    // "query 0" to "query 400" remain. The model is cut along with the file, as the next line
    // checks.
    QCOMPARE(program.lines(QStringLiteral("hist.txt")), numberedQueries(written));
    QCOMPARE(form.historyModel().size(), written);
}

void TestStartup::everyWayOfClosingWritesBothFiles_data()
{
    QTest::addColumn<bool>("byCloseButton");
    QTest::addColumn<Qt::MouseButton>("button");

    QTest::newRow("close button, left") << true << Qt::LeftButton;
    QTest::newRow("close button, right") << true << Qt::RightButton;
    QTest::newRow("close button, middle") << true << Qt::MiddleButton;
    // The button fills the column only; this row calls close() and does not use it.
    QTest::newRow("window-system close request") << false << Qt::NoButton;
}

void TestStartup::everyWayOfClosingWritesBothFiles()
{
    QFETCH(bool, byCloseButton);
    QFETCH(Qt::MouseButton, button);

    Program program;
    program.writeList(QStringLiteral("settings.txt"),
                      settingsLines(QStringLiteral("$00181852"), customCaptions));
    program.writeList(QStringLiteral("hist.txt"), historyLines);
    TForm1 &form = program.createForm();
    QVERIFY(program.showExposed());
    form.Timer1Timer();
    // Changes made during the run.
    program.services.nextColor = QColor(0x01, 0x02, 0x03);
    form.Panel5MouseDown(form.Panel5, Qt::LeftButton);
    form.historyModel().insertAtTop(QStringLiteral("during the run"));

    if (byCloseButton)
        QTest::mouseClick(form.Panel4, button);
    else
        QVERIFY(form.close());

    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(program.lines(QStringLiteral("settings.txt")),
             settingsLines(QStringLiteral("$00030201"), customCaptions));
    // The file follows the order of the model: the entry inserted at the top comes before those
    // read at start-up.
    QCOMPARE(program.lines(QStringLiteral("hist.txt")),
             QStringList{QStringLiteral("during the run")} + historyLines);
}

// settings.txt was read at start-up and becomes a directory before the close: the
// settings write fails, which ends the shutdown before the history is touched.
void TestStartup::settingsWriteFailureLeavesTheHistoryUncutAndUnwritten()
{
    Program program;
    program.writeList(QStringLiteral("settings.txt"),
                      settingsLines(QStringLiteral("$00181852"), customCaptions));
    // 1000 entries are well over the limit of 401, so a cut would show in the model, and a write
    // would show in the file through the entry added below.
    program.writeList(QStringLiteral("hist.txt"), numberedQueries(1000));
    const QByteArray historyBytes = program.bytes(QStringLiteral("hist.txt"));
    TForm1 &form = program.createForm();
    form.Timer1Timer();
    QCOMPARE(form.historyModel().size(), 1000);
    form.historyModel().insertAtTop(QStringLiteral("during the run"));

    // Has to happen between start-up and close. Any earlier, the start-up itself would stop at the
    // settings and the history would not be loaded.
    program.replaceByDirectory(QStringLiteral("settings.txt"));
    // The failed write does not keep the window open: close() still succeeds, and no error is
    // recorded.
    QVERIFY(form.close());

    // 1000 entries read and one inserted, with nothing cut.
    QCOMPARE(form.historyModel().size(), 1001);
    QCOMPARE(program.bytes(QStringLiteral("hist.txt")), historyBytes);
    QVERIFY(QFileInfo(program.file(QStringLiteral("settings.txt"))).isDir());
    QVERIFY(program.services.errors.isEmpty());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
