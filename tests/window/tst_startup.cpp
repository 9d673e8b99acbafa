// The start-up and the shutdown: every run starts from the three files and ends in them.
#include "common/formfixture.h"
#include "common/specialfiles.h"
#include "textfiles/textlistfile.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

using namespace Tarvolin;

namespace {

// How a file that exists is kept from being read.
enum class Unreadable { No, Directory, Fifo, LinkToDevZero, LargerThanTheLimit };

// The engine list and history the start-up finds, and the editor text the list gives.
const QString engineText =
    QStringLiteral("Web|https://web.example/search?q=\r\nWiki|https://wiki.example/?s=\r\n");
const QStringList historyLines = {QStringLiteral("newest query"), QStringLiteral("older query")};

// The six captions settings.txt can reword, as the buttons show them.
const QStringList customCaptions = {QStringLiteral("Farbe"), QStringLiteral("Bearbeiten"),
                                    QStringLiteral("Seite"), QStringLiteral("Sichern"),
                                    QStringLiteral("Zu"),    QStringLiteral("Ordner")};
const QStringList defaultCaptions = {QStringLiteral("Color"), QStringLiteral("Edit"),
                                     QStringLiteral("Page"),  QStringLiteral("Save"),
                                     QStringLiteral("Close"), QStringLiteral("Folder")};

// settings.txt with the given colour line and the six captions reworded.
QStringList customSettings(const QString &colourText)
{
    return {QStringLiteral("Color1=") + colourText,  QStringLiteral("ButtonColor=Farbe"),
            QStringLiteral("ButtonEdit=Bearbeiten"), QStringLiteral("ButtonPage=Seite"),
            QStringLiteral("ButtonSave=Sichern"),    QStringLiteral("ButtonClose=Zu"),
            QStringLiteral("ButtonFolder=Ordner")};
}

QStringList numberedQueries(int count)
{
    QStringList queries;
    for (int i = 0; i < count; ++i)
        queries.append(QStringLiteral("query %1 \u00FC").arg(i));
    return queries;
}

// Something that exists where the program expects a file but is refused for reading.
[[nodiscard]] bool makeUnreadable(const FormFixture &window, const QString &name, Unreadable how)
{
    const QString path = window.filePath(name);
    QFile::remove(path);
    switch (how) {
    case Unreadable::No:
        return false;
    case Unreadable::Directory:
        return makeSpecialFile(SpecialFile::Directory, path);
    case Unreadable::Fifo:
        return makeSpecialFile(SpecialFile::Fifo, path);
    case Unreadable::LinkToDevZero:
        return makeSpecialFile(SpecialFile::LinkToDevZero, path);
    case Unreadable::LargerThanTheLimit:
        return writeSparseFile(path, utf16FileBytes({QStringLiteral("Color1=clWhite")}),
                               MaxTextFileBytes + 1);
    }
    return false;
}

// What stands at the name, as ls -lL shows it: type and size, and a link's target.
QString describe(const FormFixture &window, const QString &name)
{
    const QString path = window.filePath(name);
    const QFileInfo info(path);
    return QStringLiteral("%1 %2 %3")
        .arg(QChar::fromLatin1(fileTypeOf(path)))
        .arg(info.isDir() ? 0 : info.size())
        .arg(info.symLinkTarget());
}

// The window as the start-up finds it: shown, active, and the focus somewhere other
// than the query box.
[[nodiscard]] bool showActiveFocusElsewhere(FormFixture &window)
{
    if (!window.show(Shown::Active))
        return false;
    auto *history = window.historyList();
    history->setFocus();
    return history->hasFocus();
}

// The bytes of a text list file as the program writes one: FF FE, then each line and
// CR LF in UTF-16LE.
QByteArray textListBytes(const QStringList &lines)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString &line : lines) {
        for (const QChar unit : line + QStringLiteral("\r\n")) {
            bytes.append(static_cast<char>(unit.unicode() & 0xFF));
            bytes.append(static_cast<char>(unit.unicode() >> 8));
        }
    }
    return bytes;
}

// settings.txt as the close writes it, with the six default captions.
QStringList defaultSettingsWith(const QString &colourText)
{
    return {QStringLiteral("Color1=") + colourText, QStringLiteral("ButtonColor=Color"),
            QStringLiteral("ButtonEdit=Edit"),      QStringLiteral("ButtonPage=Page"),
            QStringLiteral("ButtonSave=Save"),      QStringLiteral("ButtonClose=Close"),
            QStringLiteral("ButtonFolder=Folder")};
}

// How a file stands at the start-up.
enum class AtStart { Missing, Readable, BadColour, Directory };

// How settings.txt is kept from being written at the run's end.
enum class Unwritable { Directory, ReadOnly };

// The ways a run ends: the window closed, the desktop session's request to save, and
// what a signal or a lost display does (platform/sessionend.h leads each to the window).
enum class RunEnd { Close, SessionEnd, Signal };

void endRunBy(FormFixture &window, RunEnd how)
{
    switch (how) {
    case RunEnd::Close:
        window.form->close();
        break;
    case RunEnd::SessionEnd:
        window.form->saveForSessionEnd();
        break;
    case RunEnd::Signal:
        window.form->FormClose();
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Unreadable)
Q_DECLARE_METATYPE(AtStart)
Q_DECLARE_METATYPE(Unwritable)
Q_DECLARE_METATYPE(RunEnd)

class TestStartup final : public QObject
{
    Q_OBJECT

private slots:
    void startUpWithNoFilesKeepsTheDefaults();
    void startUpRunsItsStepsInOrderAndStopsAtTheFirstFailure_data();
    void startUpRunsItsStepsInOrderAndStopsAtTheFirstFailure();
    void failedStartUpLeavesNoControlWithTheFocus_data();
    void failedStartUpLeavesNoControlWithTheFocus();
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
    void settingsThatCannotBeWrittenNeverCostTheHistory_data();
    void settingsThatCannotBeWrittenNeverCostTheHistory();
    void historyWrittenAlwaysReadsBackWithTheNewestQuery_data();
    void historyWrittenAlwaysReadsBackWithTheNewestQuery();
    void closeReplacesAFileMadeDuringTheRunOnlyAfterAStartUpThatSucceeded_data();
    void closeReplacesAFileMadeDuringTheRunOnlyAfterAStartUpThatSucceeded();
    void sessionEndWritesTheFilesAndACancelledLogoutLosesNothing();
    void cancelledLogoutKeepsEveryEntryInTheSuggestions();
};

void TestStartup::startUpWithNoFilesKeepsTheDefaults()
{
    FormFixture window;
    QVERIFY(showActiveFocusElsewhere(window));
    Panel *indicator = window.layoutIndicator();
    QCOMPARE(indicator->caption(), QString());

    window.startUp();

    QCOMPARE(window.form->windowColor(), DefaultWindowColor);
    QCOMPARE(window.captions(), defaultCaptions);
    QCOMPARE(window.form->engineListText(), QString());
    QVERIFY(window.form->engineButtons().isEmpty());
    QCOMPARE(window.history(), QStringList());
    QCOMPARE(indicator->caption(), QStringLiteral("EN"));
    QVERIFY(window.queryBox()->hasFocus());
    // The theme ran on the default window colour: dark, search bar black.
    QCOMPARE(ownColorText(ownColor(window.searchBar())), ownColorText(0x00000000));
    QCOMPARE(ownColorText(ownFontColor(window.queryBox())), ownColorText(0x00D6D6FF));
    QVERIFY(window.services.errors.isEmpty());
    QVERIFY(!QFileInfo::exists(window.settingsPath()));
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
    QTest::newRow("colour is not a colour") << "#FFFFFF" << QString() << Unreadable::No << 0;
    // Each file that exists but cannot be read stops the start-up at its step, and
    // none of them keeps the window from answering.
    const struct
    {
        const char *file;
        const char *what;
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

    FormFixture window;
    window.writeSettings(customSettings(colourText));
    window.writeEngineList(WebAndWikiEngines);
    window.writeHistory(historyLines);
    if (!unreadableFile.isEmpty())
        QVERIFY(makeUnreadable(window, unreadableFile, how));
    QVERIFY(showActiveFocusElsewhere(window));
    window.startUp();

    // 1: the colour first, then the captions.
    QCOMPARE(window.form->windowColor(), stepsDone >= 1 ? TColor{0x00FFFFFF} : DefaultWindowColor);
    QCOMPARE(window.captions(), stepsDone >= 1 ? customCaptions : defaultCaptions);
    // 2: the engine list goes into the editor text.
    QCOMPARE(window.form->engineListText(), stepsDone >= 2 ? engineText : QString());
    // 3: the theme from the colour just read, then the grid in the new search bar colour.
    QCOMPARE(ownColorText(ownColor(window.searchBar())),
             ownColorText(stepsDone >= 3 ? 0x00696969 : DefaultWindowColor));
    QCOMPARE(ownColorText(ownFontColor(window.queryBox())),
             ownColorText(stepsDone >= 3 ? 0x00FFFFFF : DefaultFontColor));
    QCOMPARE(window.form->engineButtons().size(), stepsDone >= 3 ? 2 : 0);
    QCOMPARE(window.defaultEngine()->address(),
             stepsDone >= 3 ? QStringLiteral("https://web.example/search?q=") : QString());
    if (stepsDone >= 3)
        QCOMPARE(gridLineColor(window.engineButton(0)), QColor(0x69, 0x69, 0x69));
    // 4: the history.
    QCOMPARE(window.history(), stepsDone >= 4 ? historyLines : QStringList());
    // 5: the indicator, then the focus.
    QCOMPARE(window.layoutIndicator()->caption(),
             stepsDone >= 5 ? QStringLiteral("EN") : QString());
    QCOMPARE(window.queryBox()->hasFocus(), stepsDone >= 5);
    QCOMPARE(window.historyList()->hasFocus(), stepsDone < 5);

    QVERIFY(!window.startupTimer()->isActive());
    QVERIFY(window.services.errors.isEmpty());
}

void TestStartup::failedStartUpLeavesNoControlWithTheFocus_data()
{
    QTest::addColumn<QString>("colourText");
    QTest::addColumn<bool>("historyReadable");
    QTest::addColumn<bool>("queryBoxFocused");

    QTest::newRow("start-up done") << "$00FFFFFF" << true << true;
    QTest::newRow("colour is not a colour") << "#FFFFFF" << true << false;
    QTest::newRow("history is a directory") << "$00FFFFFF" << false << false;
}

// The window's first show, as in a real run: nothing moves the focus before the start-up.
void TestStartup::failedStartUpLeavesNoControlWithTheFocus()
{
    QFETCH(QString, colourText);
    QFETCH(bool, historyReadable);
    QFETCH(bool, queryBoxFocused);

    FormFixture window;
    window.writeSettings(customSettings(colourText));
    window.writeHistory(historyLines);
    if (!historyReadable)
        QVERIFY(makeUnreadable(window, QStringLiteral("hist.txt"), Unreadable::Directory));
    QVERIFY(window.show(Shown::Active));
    QVERIFY(!window.queryBox()->hasFocus());
    window.startUp();

    QCOMPARE(window.queryBox()->hasFocus(), queryBoxFocused);
    if (!queryBoxFocused) {
        const QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused == nullptr || focused == window.form.get(),
                 qPrintable(focused->objectName()));
    }
}

void TestStartup::startUpRunsOnlyOnce_data()
{
    QTest::addColumn<QString>("colourText");
    QTest::addColumn<TColor>("colourAfterStartUp");
    QTest::addColumn<QStringList>("captionsAfterStartUp");
    QTest::addColumn<QStringList>("historyAfterStartUp");

    QTest::newRow("after a start-up that succeeded")
        << "clWhite" << TColor{0x00FFFFFF} << customCaptions << historyLines;
    QTest::newRow("after a start-up that failed")
        << "no colour" << DefaultWindowColor << defaultCaptions << QStringList();
}

// The timer runs from the window's creation, as in a real run.
void TestStartup::startUpRunsOnlyOnce()
{
    QFETCH(QString, colourText);
    QFETCH(TColor, colourAfterStartUp);
    QFETCH(QStringList, captionsAfterStartUp);
    QFETCH(QStringList, historyAfterStartUp);

    FormFixture window;
    window.writeSettings(customSettings(colourText));
    window.writeHistory(historyLines);
    window.services.layouts = {{QStringLiteral("us"), QString()},
                               {QStringLiteral("de"), QString()}};
    TForm1 &form = window.createForm(FormFixture::StartupTimer::Running);
    QVERIFY(window.show(Shown::Exposed));
    // Only the start-up stops the timer.
    QTRY_VERIFY(!window.startupTimer()->isActive());
    const QString indicator = window.layoutIndicator()->caption();

    // What a second run would pick up.
    window.writeSettings({QStringLiteral("Color1=clBlack"), QStringLiteral("ButtonColor=x"),
                          QStringLiteral("ButtonEdit=x"), QStringLiteral("ButtonPage=x"),
                          QStringLiteral("ButtonSave=x"), QStringLiteral("ButtonClose=x"),
                          QStringLiteral("ButtonFolder=x")});
    window.writeHistory({QStringLiteral("written later")});
    window.services.activeLayout = 1;

    // Minimised, restored and zoomed in and out: none of it starts the timer again.
    QTest::mouseClick(window.minimiseButton(), Qt::LeftButton);
    QTRY_VERIFY(form.isMinimized());
    form.showNormal();
    QTRY_VERIFY(!form.isMinimized());
    QTest::mouseClick(window.zoomInButton(), Qt::LeftButton);
    QTest::mouseClick(window.zoomOutButton(), Qt::LeftButton);
    QTRY_COMPARE(form.size(), TForm1::DesignClientSize);

    QVERIFY(!window.startupTimer()->isActive());
    QCOMPARE(form.windowColor(), colourAfterStartUp);
    QCOMPARE(window.captions(), captionsAfterStartUp);
    QCOMPARE(window.history(), historyAfterStartUp);
    QCOMPARE(window.layoutIndicator()->caption(), indicator);
}

// A start-up that stopped early never read the history (nor, with a bad colour,
// applied the settings): closing must not replace the user's files with the
// defaults. A file that does not exist is still created.
void TestStartup::failedStartUpLeavesExistingFilesAsTheyWere_data()
{
    QTest::addColumn<Unreadable>("settingsUnreadable");
    QTest::addColumn<bool>("historyExists");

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
    const QByteArray historyBytes = "caf\xC3\xA9 au lait\nolder query\r\n";
    const QString settingsName = QStringLiteral("settings.txt");
    FormFixture window;
    if (settingsUnreadable == Unreadable::No)
        QVERIFY(window.writeFileBytes(settingsName, settingsBytes));
    else
        QVERIFY(makeUnreadable(window, settingsName, settingsUnreadable));
    const QString settingsBefore = describe(window, settingsName);
    if (historyExists)
        QVERIFY(window.writeFileBytes(QStringLiteral("hist.txt"), historyBytes));

    QVERIFY(showActiveFocusElsewhere(window));
    window.startUp();
    QCOMPARE(window.captions(), defaultCaptions);

    // A search typed in this run.
    window.type(QStringLiteral("https://example.org"));
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened, QStringList{QStringLiteral("https://example.org")});

    window.form->close();

    QCOMPARE(describe(window, settingsName), settingsBefore);
    if (settingsUnreadable == Unreadable::No)
        QCOMPARE(window.fileBytes(settingsName), settingsBytes);
    if (historyExists)
        QCOMPARE(window.fileBytes(QStringLiteral("hist.txt")), historyBytes);
    else
        QCOMPARE(window.readList(QStringLiteral("hist.txt")),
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
    FormFixture window;
    window.writeSettings(customSettings(QStringLiteral("$00302010")));
    QVERIFY(makeUnreadable(window, historyName, how));
    const QString historyBefore = describe(window, historyName);

    QVERIFY(showActiveFocusElsewhere(window));
    window.startUp();
    QCOMPARE(window.captions(), customCaptions);
    QCOMPARE(window.history(), QStringList());
    window.type(QStringLiteral("https://example.org"));
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened, QStringList{QStringLiteral("https://example.org")});

    window.form->close();

    QCOMPARE(describe(window, historyName), historyBefore);
    QCOMPARE(
        window.readList(QStringLiteral("settings.txt")),
        (QStringList{QStringLiteral("Color1=$00302010"), QStringLiteral("ButtonColor=Farbe"),
                     QStringLiteral("ButtonEdit=Bearbeiten"), QStringLiteral("ButtonPage=Seite"),
                     QStringLiteral("ButtonSave=Sichern"), QStringLiteral("ButtonClose=Zu"),
                     QStringLiteral("ButtonFolder=Ordner")}));
}

void TestStartup::closeCreatesBothFilesWhenNoneExisted()
{
    FormFixture window;
    window.startHidden();

    window.form->close();

    QCOMPARE(window.readList(QStringLiteral("settings.txt")),
             (QStringList{QStringLiteral("Color1=$00181852"), QStringLiteral("ButtonColor=Color"),
                          QStringLiteral("ButtonEdit=Edit"), QStringLiteral("ButtonPage=Page"),
                          QStringLiteral("ButtonSave=Save"), QStringLiteral("ButtonClose=Close"),
                          QStringLiteral("ButtonFolder=Folder")}));
    QCOMPARE(window.fileBytes(QStringLiteral("hist.txt")), QByteArray("\xFF\xFE"));
}

// Some rows search one more query before the close; it goes on top and the oldest
// entries make room for it.
void TestStartup::closeCutsTheHistoryToItsNewest401Entries_data()
{
    QTest::addColumn<int>("loaded");
    QTest::addColumn<bool>("searched");
    QTest::addColumn<int>("written");

    QTest::newRow("1000 entries") << 1000 << false << 401;
    QTest::newRow("402 entries") << 402 << false << 401;
    QTest::newRow("401 entries") << 401 << false << 401;
    QTest::newRow("3 entries") << 3 << false << 3;
    QTest::newRow("402 entries and a search") << 402 << true << 401;
    QTest::newRow("401 entries and a search") << 401 << true << 401;
    QTest::newRow("400 entries and a search") << 400 << true << 401;
    QTest::newRow("3 entries and a search") << 3 << true << 4;
}

void TestStartup::closeCutsTheHistoryToItsNewest401Entries()
{
    QFETCH(int, loaded);
    QFETCH(bool, searched);
    QFETCH(int, written);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory(numberedQueries(loaded));
    if (searched)
        QVERIFY(window.start(Shown::Active));
    else
        window.startHidden();
    QCOMPARE(window.history().size(), loaded);
    QStringList expected = numberedQueries(loaded);
    if (searched) {
        window.type(QStringLiteral("new query"));
        window.pressKey(Qt::Key_Return);
        expected.prepend(QStringLiteral("new query"));
    }

    const QStringList shown = window.history();
    expected = expected.mid(0, written);

    window.form->close();

    QCOMPARE(window.fileBytes(QStringLiteral("hist.txt")), utf16FileBytes(expected));
    // Only the file's copy is cut.
    QCOMPARE(window.history(), shown);
}

void TestStartup::everyWayOfClosingWritesBothFiles_data()
{
    QTest::addColumn<bool>("byCloseButton");
    QTest::addColumn<Qt::MouseButton>("button");

    QTest::newRow("close button, left") << true << Qt::LeftButton;
    QTest::newRow("close button, right") << true << Qt::RightButton;
    QTest::newRow("close button, middle") << true << Qt::MiddleButton;
    QTest::newRow("window-system close request") << false << Qt::NoButton;
}

void TestStartup::everyWayOfClosingWritesBothFiles()
{
    QFETCH(bool, byCloseButton);
    QFETCH(Qt::MouseButton, button);

    FormFixture window;
    window.writeSettings(customSettings(QStringLiteral("$00181852")));
    window.writeHistory(historyLines);
    QVERIFY(window.start(Shown::Exposed));
    // Changes made during the run.
    window.services.nextColor = QColor(0x01, 0x02, 0x03);
    QTest::mouseClick(window.colorButton(), Qt::LeftButton);
    window.form->historyModel().insertAtTop(QStringLiteral("during the run"));

    if (byCloseButton)
        QTest::mouseClick(window.closeButton(), button);
    else
        window.form->close();

    QTRY_VERIFY(!window.form->isVisible());
    QCOMPARE(
        window.readList(QStringLiteral("settings.txt")),
        (QStringList{QStringLiteral("Color1=$00030201"), QStringLiteral("ButtonColor=Farbe"),
                     QStringLiteral("ButtonEdit=Bearbeiten"), QStringLiteral("ButtonPage=Seite"),
                     QStringLiteral("ButtonSave=Sichern"), QStringLiteral("ButtonClose=Zu"),
                     QStringLiteral("ButtonFolder=Ordner")}));
    QCOMPARE(window.readList(QStringLiteral("hist.txt")),
             QStringList{QStringLiteral("during the run")} + historyLines);
}

// settings.txt was read at start-up and cannot be written at the run's end: the
// history is written all the same, whichever way the run ends. A read-only file stops
// an ordinary user's write; root writes it anyway, and the history must be there too.
void TestStartup::settingsThatCannotBeWrittenNeverCostTheHistory_data()
{
    QTest::addColumn<Unwritable>("how");
    QTest::addColumn<RunEnd>("end");

    QTest::newRow("settings a directory, close") << Unwritable::Directory << RunEnd::Close;
    QTest::newRow("settings a directory, session end")
        << Unwritable::Directory << RunEnd::SessionEnd;
    QTest::newRow("settings a directory, signal") << Unwritable::Directory << RunEnd::Signal;
    QTest::newRow("settings read-only, close") << Unwritable::ReadOnly << RunEnd::Close;
    QTest::newRow("settings read-only, session end") << Unwritable::ReadOnly << RunEnd::SessionEnd;
    QTest::newRow("settings read-only, signal") << Unwritable::ReadOnly << RunEnd::Signal;
}

void TestStartup::settingsThatCannotBeWrittenNeverCostTheHistory()
{
    QFETCH(Unwritable, how);
    QFETCH(RunEnd, end);

    FormFixture window;
    window.writeSettings(customSettings(QStringLiteral("$00181852")));
    window.writeHistory(numberedQueries(1000));
    window.startHidden();
    QCOMPARE(window.history().size(), 1000);
    window.form->historyModel().insertAtTop(QStringLiteral("during the run"));

    const QByteArray settingsBefore = window.fileBytes(QStringLiteral("settings.txt"));
    if (how == Unwritable::Directory) {
        QVERIFY(window.replaceByDirectory(QStringLiteral("settings.txt")));
    } else {
        QVERIFY(QFile::setPermissions(window.settingsPath(),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    window.form->setWindowColor(0x00010203);
    endRunBy(window, end);

    const QStringList expected =
        (QStringList{QStringLiteral("during the run")} + numberedQueries(1000)).mid(0, 401);
    QCOMPARE(window.fileBytes(QStringLiteral("hist.txt")), utf16FileBytes(expected));
    QCOMPARE(window.history().size(), 1001);
    if (how == Unwritable::Directory)
        QVERIFY(QFileInfo(window.settingsPath()).isDir());
    else if (::geteuid() != 0)
        QCOMPARE(window.fileBytes(QStringLiteral("settings.txt")), settingsBefore);
    QVERIFY(window.services.errors.isEmpty());
}

// The history file the run ends with is one the next start reads, with this run's
// newest query on top, however long the entries were: a history of two entries of
// 16,777,000 characters (64 MB, just under what the reader takes) and one search more
// came to more than the reader takes. A query longer than an entry may be is searched
// whole, and its start is kept.
void TestStartup::historyWrittenAlwaysReadsBackWithTheNewestQuery_data()
{
    QTest::addColumn<qsizetype>("queryLength");
    QTest::addColumn<qsizetype>("keptLength");

    QTest::newRow("a short query") << qsizetype(1000) << qsizetype(1000);
    QTest::newRow("a query as long as an entry may be") << qsizetype(32767) << qsizetype(32767);
}

void TestStartup::historyWrittenAlwaysReadsBackWithTheNewestQuery()
{
    QFETCH(qsizetype, queryLength);
    QFETCH(qsizetype, keptLength);

    const QString hugeEntry(16'777'000, u'h');
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory({hugeEntry, hugeEntry});
    QVERIFY(QFileInfo(window.historyPath()).size() <= MaxTextFileBytes);
    QVERIFY(window.start(Shown::Active));
    QCOMPARE(window.history().size(), 2);

    const QString query(queryLength, u'q');
    QApplication::clipboard()->setText(query);
    window.pressKey(Qt::Key_V, Qt::ControlModifier);
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened,
             QStringList{QStringLiteral("https://example.com/search?q=") + query});
    window.form->close();

    QVERIFY(QFileInfo(window.historyPath()).size() <= MaxTextFileBytes);
    const QStringList written = window.readList(QStringLiteral("hist.txt"));
    QCOMPARE(written.size(), 3);
    QCOMPARE(written.at(0), QString(keptLength, u'q'));
    QCOMPARE(written.at(1), QString(32767, u'h'));
    QCOMPARE(written.at(2), QString(32767, u'h'));
}

// A file missing at the start-up may be made while the program runs, by hand or by
// another copy of the program. Only the start-up decides whether the close may replace
// it: after one that succeeded, the run's work goes into every file; after one that
// stopped early, or never ran, the window holds defaults and the files stay.
void TestStartup::closeReplacesAFileMadeDuringTheRunOnlyAfterAStartUpThatSucceeded_data()
{
    QTest::addColumn<AtStart>("settingsAtStart");
    QTest::addColumn<AtStart>("historyAtStart");
    QTest::addColumn<bool>("startUpRuns");
    QTest::addColumn<bool>("settingsReplaced");
    QTest::addColumn<bool>("historyReplaced");

    QTest::newRow("both missing") << AtStart::Missing << AtStart::Missing << true << true << true;
    QTest::newRow("settings read, history missing")
        << AtStart::Readable << AtStart::Missing << true << true << true;
    QTest::newRow("settings missing, history read")
        << AtStart::Missing << AtStart::Readable << true << true << true;
    QTest::newRow("settings missing, history a directory")
        << AtStart::Missing << AtStart::Directory << true << false << false;
    QTest::newRow("colour is not a colour, history missing")
        << AtStart::BadColour << AtStart::Missing << true << false << false;
    QTest::newRow("both missing, start-up never ran")
        << AtStart::Missing << AtStart::Missing << false << false << false;
}

void TestStartup::closeReplacesAFileMadeDuringTheRunOnlyAfterAStartUpThatSucceeded()
{
    QFETCH(AtStart, settingsAtStart);
    QFETCH(AtStart, historyAtStart);
    QFETCH(bool, startUpRuns);
    QFETCH(bool, settingsReplaced);
    QFETCH(bool, historyReplaced);

    // Files not in the form the program writes, so that a rewrite shows.
    const QString settingsName = QStringLiteral("settings.txt");
    const QString historyName = QStringLiteral("hist.txt");
    const QByteArray madeByHand = "\xEF\xBB\xBFmade by hand\r\n";
    FormFixture window;
    switch (settingsAtStart) {
    case AtStart::Readable:
        QVERIFY(window.writeFileBytes(settingsName, "\xEF\xBB\xBF"
                                                    "Color1=$00302010\r\n"));
        break;
    case AtStart::BadColour:
        QVERIFY(window.writeFileBytes(settingsName, "Color1=#302010\r\n"));
        break;
    default:
        break;
    }
    switch (historyAtStart) {
    case AtStart::Readable:
        QVERIFY(window.writeFileBytes(historyName, "older query\r\n"));
        break;
    case AtStart::Directory:
        QVERIFY(window.replaceByDirectory(historyName));
        break;
    default:
        break;
    }
    QVERIFY(showActiveFocusElsewhere(window));
    if (startUpRuns)
        window.startUp();
    window.type(QStringLiteral("https://example.org"));
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened, QStringList{QStringLiteral("https://example.org")});

    if (settingsAtStart == AtStart::Missing)
        QVERIFY(window.writeFileBytes(settingsName, madeByHand));
    if (historyAtStart == AtStart::Missing)
        QVERIFY(window.writeFileBytes(historyName, madeByHand));
    const QByteArray settingsBefore = window.fileBytes(settingsName);
    const QByteArray historyBefore = window.fileBytes(historyName);
    QVERIFY(window.form->close());

    const QString colourText = settingsAtStart == AtStart::Readable ? QStringLiteral("$00302010")
                                                                    : QStringLiteral("$00181852");
    QCOMPARE(window.fileBytes(settingsName),
             settingsReplaced ? textListBytes(defaultSettingsWith(colourText)) : settingsBefore);
    QStringList historyWritten = {QStringLiteral("https://example.org")};
    if (historyAtStart == AtStart::Readable)
        historyWritten.append(QStringLiteral("older query"));
    if (historyAtStart == AtStart::Directory)
        QVERIFY(QFileInfo(window.historyPath()).isDir());
    else
        QCOMPARE(window.fileBytes(historyName),
                 historyReplaced ? textListBytes(historyWritten) : historyBefore);
}

// Logging out: the session manager asks for the data, then ends the session, which
// may close the window or end the event loop. The files are written at the request,
// and only then.
void TestStartup::sessionEndWritesTheFilesAndACancelledLogoutLosesNothing()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("na\u00EFve caf\u00E9"));
    window.pressKey(Qt::Key_Return);
    QCOMPARE(window.services.opened,
             QStringList{QStringLiteral("https://example.com/search?q=na%C3%AFve%20caf%C3%A9")});

    window.form->saveForSessionEnd();

    QCOMPARE(window.fileBytes(QStringLiteral("hist.txt")),
             textListBytes({QStringLiteral("na\u00EFve caf\u00E9")}));
    QCOMPARE(window.fileBytes(QStringLiteral("settings.txt")),
             textListBytes(defaultSettingsWith(QStringLiteral("$00181852"))));

    // The user cancels the logout and searches on: the close still writes this run's work.
    window.pressKey(Qt::Key_Escape);
    window.type(QStringLiteral("after the cancel"));
    window.pressKey(Qt::Key_Return);
    QVERIFY(window.form->close());
    QCOMPARE(window.fileBytes(QStringLiteral("hist.txt")),
             textListBytes(
                 {QStringLiteral("after the cancel"), QStringLiteral("na\u00EFve caf\u00E9")}));

    // Once the run has ended, nothing writes again.
    const QByteArray madeByHand = "\xEF\xBB\xBFmade by hand\r\n";
    QVERIFY(window.writeFileBytes(QStringLiteral("hist.txt"), madeByHand));
    QVERIFY(window.writeFileBytes(QStringLiteral("settings.txt"), madeByHand));
    window.form->saveForSessionEnd();
    window.form->FormClose();

    QCOMPARE(window.fileBytes(QStringLiteral("hist.txt")), madeByHand);
    QCOMPARE(window.fileBytes(QStringLiteral("settings.txt")), madeByHand);
}

// The desktop session asks for the data and the user then cancels the logout: the
// window goes on with every entry it had, though the file keeps the newest 401.
void TestStartup::cancelledLogoutKeepsEveryEntryInTheSuggestions()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory(numberedQueries(1000));
    QVERIFY(window.start(Shown::Active));

    window.form->saveForSessionEnd();

    QCOMPARE(window.readList(QStringLiteral("hist.txt")), numberedQueries(401));
    QCOMPARE(window.history(), numberedQueries(1000));
    window.type(QStringLiteral("query 999"));
    QCOMPARE(window.suggestions(), QStringList{QStringLiteral("query 999 \u00FC")});
    window.pressKey(Qt::Key_Down);
    window.pressKey(Qt::Key_Return);
    window.form->close();
    QCOMPARE(window.readList(QStringLiteral("hist.txt")),
             (QStringList{QStringLiteral("query 999 \u00FC")} + numberedQueries(400)));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
