// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up and the shutdown: every run starts from the three files and ends in them.
#include "common/formfixture.h"
#include "common/specialfiles.h"
#include "textfiles/textlistfile.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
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
        window.form->endRun();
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
    void closeWritesTheKeyLineBackAfterTheSeven();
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
    void closeThatCannotWriteAFileSaysSoAndOffersToTryAgain_data();
    void closeThatCannotWriteAFileSaysSoAndOffersToTryAgain();
    void runEndWithNoOneToAskReportsAFileNotWritten_data();
    void runEndWithNoOneToAskReportsAFileNotWritten();
    void lineAppendedToAnOldFileBecomesAnEntry_data();
    void lineAppendedToAnOldFileBecomesAnEntry();
    void longEngineListGivesButtonsOfItsStartAndKeepsTheRest();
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

// The key's line, wherever it stood, comes back after the seven lines as it was read; a
// caption that holds its name is a caption still.
void TestStartup::closeWritesTheKeyLineBackAfterTheSeven()
{
    FormFixture window;
    QStringList settings = customSettings(QStringLiteral("$00302010"));
    settings[1] = QStringLiteral("ButtonColor=Shortcut=Alt+X");
    settings.prepend(QStringLiteral("Shortcut=Ctrl+Alt+F9"));
    window.writeSettings(settings);
    window.startHidden();

    window.form->close();

    QStringList expected = customSettings(QStringLiteral("$00302010"));
    expected[1] = QStringLiteral("ButtonColor=Shortcut=Alt+X");
    expected.append(QStringLiteral("Shortcut=Ctrl+Alt+F9"));
    QCOMPARE(window.readList(QStringLiteral("settings.txt")), expected);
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
    // An empty history is an empty file.
    QVERIFY(QFileInfo::exists(window.historyPath()));
    QCOMPARE(window.fileBytes(QStringLiteral("hist.txt")), QByteArray());
    // Both are the user's alone.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QCOMPARE(QFile::permissions(window.settingsPath()) & ~QFile::ReadUser & ~QFile::WriteUser,
             ownerOnly);
    QCOMPARE(QFile::permissions(window.historyPath()) & ~QFile::ReadUser & ~QFile::WriteUser,
             ownerOnly);
}

// Some rows search one more query before the close; it goes on top and the oldest
// entries make room for it.
void TestStartup::closeCutsTheHistoryToItsNewest401Entries_data()
{
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("read");
    QTest::addColumn<bool>("searched");
    QTest::addColumn<int>("written");

    // A file longer than 401 lines (made by hand) is read no further than its 401st.
    QTest::newRow("1000 entries") << 1000 << 401 << false << 401;
    QTest::newRow("402 entries") << 402 << 401 << false << 401;
    QTest::newRow("401 entries") << 401 << 401 << false << 401;
    QTest::newRow("3 entries") << 3 << 3 << false << 3;
    QTest::newRow("402 entries and a search") << 402 << 401 << true << 401;
    QTest::newRow("401 entries and a search") << 401 << 401 << true << 401;
    QTest::newRow("400 entries and a search") << 400 << 400 << true << 401;
    QTest::newRow("3 entries and a search") << 3 << 3 << true << 4;
}

void TestStartup::closeCutsTheHistoryToItsNewest401Entries()
{
    QFETCH(int, loaded);
    QFETCH(int, read);
    QFETCH(bool, searched);
    QFETCH(int, written);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory(numberedQueries(loaded));
    if (searched)
        QVERIFY(window.start(Shown::Active));
    else
        window.startHidden();
    QCOMPARE(window.history().size(), read);
    QStringList expected = numberedQueries(loaded);
    if (searched) {
        window.type(QStringLiteral("new query"));
        window.pressKey(Qt::Key_Return);
        expected.prepend(QStringLiteral("new query"));
    }

    const QStringList shown = window.history();
    expected = expected.mid(0, written);

    window.form->close();

    QCOMPARE(window.readList(QStringLiteral("hist.txt")), expected);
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
    window.writeHistory(numberedQueries(401));
    window.startHidden();
    QCOMPARE(window.history().size(), 401);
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
        QStringList{QStringLiteral("during the run")} + numberedQueries(400);
    QCOMPARE(window.readList(QStringLiteral("hist.txt")), expected);
    QCOMPARE(window.history().size(), 402);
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
             settingsReplaced ? utf8FileBytes(defaultSettingsWith(colourText)) : settingsBefore);
    QStringList historyWritten = {QStringLiteral("https://example.org")};
    if (historyAtStart == AtStart::Readable)
        historyWritten.append(QStringLiteral("older query"));
    if (historyAtStart == AtStart::Directory)
        QVERIFY(QFileInfo(window.historyPath()).isDir());
    else
        QCOMPARE(window.fileBytes(historyName),
                 historyReplaced ? utf8FileBytes(historyWritten) : historyBefore);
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
             utf8FileBytes({QStringLiteral("na\u00EFve caf\u00E9")}));
    QCOMPARE(window.fileBytes(QStringLiteral("settings.txt")),
             utf8FileBytes(defaultSettingsWith(QStringLiteral("$00181852"))));

    // The user cancels the logout and searches on: the close still writes this run's work.
    window.pressKey(Qt::Key_Escape);
    window.type(QStringLiteral("after the cancel"));
    window.pressKey(Qt::Key_Return);
    QVERIFY(window.form->close());
    QCOMPARE(window.fileBytes(QStringLiteral("hist.txt")),
             utf8FileBytes(
                 {QStringLiteral("after the cancel"), QStringLiteral("na\u00EFve caf\u00E9")}));

    // Once the run has ended, nothing writes again.
    const QByteArray madeByHand = "\xEF\xBB\xBFmade by hand\r\n";
    QVERIFY(window.writeFileBytes(QStringLiteral("hist.txt"), madeByHand));
    QVERIFY(window.writeFileBytes(QStringLiteral("settings.txt"), madeByHand));
    window.form->saveForSessionEnd();
    window.form->endRun();

    QCOMPARE(window.fileBytes(QStringLiteral("hist.txt")), madeByHand);
    QCOMPARE(window.fileBytes(QStringLiteral("settings.txt")), madeByHand);
}

// The desktop session asks for the data and the user then cancels the logout: the
// window goes on with every entry it had, though the file keeps the newest 401.
void TestStartup::cancelledLogoutKeepsEveryEntryInTheSuggestions()
{
    FormFixture window;
    window.writeEngineList({ExampleEngine});
    window.writeHistory(numberedQueries(401));
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("new query"));
    window.pressKey(Qt::Key_Return);
    window.pressKey(Qt::Key_Escape);

    window.form->saveForSessionEnd();

    QCOMPARE(window.readList(QStringLiteral("hist.txt")),
             QStringList{QStringLiteral("new query")} + numberedQueries(400));
    QCOMPARE(window.history(), QStringList{QStringLiteral("new query")} + numberedQueries(401));
    window.type(QStringLiteral("query 400"));
    QCOMPARE(window.suggestions(), QStringList{QStringLiteral("query 400 \u00FC")});
    window.pressKey(Qt::Key_Down);
    window.pressKey(Qt::Key_Return);
    window.form->close();
    QCOMPARE(window.readList(QStringLiteral("hist.txt")),
             (QStringList{QStringLiteral("query 400 \u00FC"), QStringLiteral("new query")} +
              numberedQueries(399)));
}

// A file that cannot be written at the close is said aloud: which, why and what is
// lost; "Try Again" writes anew (after the user made it possible), "Go On" closes.
void TestStartup::closeThatCannotWriteAFileSaysSoAndOffersToTryAgain_data()
{
    QTest::addColumn<QString>("blocked"); // the file a folder stands in for
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("clearedWhileAsking");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("lost");
    QTest::addColumn<bool>("historyWritten");

    const QString queriesLost = QStringLiteral("The queries of this run were not kept.");
    const QString settingsLost =
        QStringLiteral("The window colour and the button captions were not kept.");
    QTest::newRow("history, go on")
        << "hist.txt" << QList<bool>{false} << false << 1 << queriesLost << false;
    QTest::newRow("history, try again in vain, then go on")
        << "hist.txt" << QList<bool>{true, false} << false << 2 << queriesLost << false;
    QTest::newRow("history, try again once it can be written")
        << "hist.txt" << QList<bool>{true} << true << 1 << queriesLost << true;
    QTest::newRow("settings, go on")
        << "settings.txt" << QList<bool>{false} << false << 1 << settingsLost << true;
}

void TestStartup::closeThatCannotWriteAFileSaysSoAndOffersToTryAgain()
{
    QFETCH(QString, blocked);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, clearedWhileAsking);
    QFETCH(int, questions);
    QFETCH(QString, lost);
    QFETCH(bool, historyWritten);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    window.type(QStringLiteral("new query"));
    window.pressKey(Qt::Key_Return);
    QVERIFY(window.replaceByDirectory(blocked));
    window.services.tryAgainAnswers = answers;
    if (clearedWhileAsking)
        window.services.whileAsking = [&] { QDir(window.filePath(blocked)).removeRecursively(); };

    window.form->close();

    QCOMPARE(window.services.tryAgainQuestions.size(), questions);
    const QString text = window.services.tryAgainQuestions.first().text;
    QVERIFY2(text.startsWith(
                 QStringLiteral("Cannot create file \"%1\". ").arg(window.filePath(blocked))),
             qPrintable(text));
    QVERIFY2(text.contains(lost), qPrintable(text));
    if (historyWritten)
        QCOMPARE(window.readList(QStringLiteral("hist.txt")), QStringList{"new query"});
    else
        QVERIFY(QFileInfo(window.historyPath()).isDir());
    // The other file is written all the same.
    if (blocked != QLatin1String("settings.txt"))
        QCOMPARE(window.readList(QStringLiteral("settings.txt")),
                 defaultSettingsWith(QStringLiteral("$00181852")));
    // The run ends as the user chose: nothing more is said.
    QVERIFY(window.form->endRun());
    QVERIFY(window.services.errors.isEmpty());
}

// A session's end or a signal cannot show a box: the run's end says false, for the
// status 1 and the line on standard error, once the files were tried.
void TestStartup::runEndWithNoOneToAskReportsAFileNotWritten_data()
{
    QTest::addColumn<bool>("blocked");
    QTest::newRow("history written") << false;
    QTest::newRow("history not written") << true;
}

void TestStartup::runEndWithNoOneToAskReportsAFileNotWritten()
{
    QFETCH(bool, blocked);

    FormFixture window;
    window.writeEngineList({ExampleEngine});
    QVERIFY(window.start(Shown::Active));
    if (blocked)
        QVERIFY(window.replaceByDirectory(QStringLiteral("hist.txt")));

    window.form->saveForSessionEnd();
    QCOMPARE(window.form->endRun(), !blocked);
    QCOMPARE(window.form->endRun(), !blocked);

    QVERIFY(window.services.tryAgainQuestions.isEmpty());
    QCOMPARE(QFileInfo(window.historyPath()).isDir(), blocked);
}

// `echo ... >> file` on the files of an earlier version (UTF-16LE with CR LF, the engine
// list without a break after its last line): the UTF-8 line is an entry of its own, and
// the last old line stays as it was. The next close writes the program's form.
void TestStartup::lineAppendedToAnOldFileBecomesAnEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray appended = "Arch|https://wiki.archlinux.org/index.php?search=\n";
    QTest::newRow("engine list ending without a break")
        << "search.txt"
        << utf16TextBytes(QStringLiteral("Example|https://example.com/search?q=")) + appended;
    QTest::newRow("engine list ending with a break")
        << "search.txt"
        << utf16FileBytes({QStringLiteral("Example|https://example.com/search?q=")}) + appended;
    QTest::newRow("history") << "hist.txt"
                             << utf16FileBytes({QStringLiteral("caf\u00E9")}) + "tea\n";
}

void TestStartup::lineAppendedToAnOldFileBecomesAnEntry()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);

    FormFixture window;
    if (name != QLatin1String("search.txt"))
        window.writeEngineList({ExampleEngine});
    window.writeFile(name, bytes);
    QVERIFY(window.start(Shown::Active));

    if (name == QLatin1String("search.txt")) {
        QCOMPARE(window.engineCaptions(), (QStringList{"Example", "Arch"}));
        const QList<EngineButton *> buttons = window.form->engineButtons();
        QCOMPARE(buttons.at(0)->address(), QStringLiteral("https://example.com/search?q="));
        QCOMPARE(buttons.at(1)->address(),
                 QStringLiteral("https://wiki.archlinux.org/index.php?search="));
    } else {
        QCOMPARE(window.history(), (QStringList{QStringLiteral("caf\u00E9"), "tea"}));
        window.form->close();
        QCOMPARE(window.fileBytes(name), QByteArray("caf\xC3\xA9\ntea\n"));
    }
}

// A list of thousands of engines starts as fast as a short one: its first 200 lines
// are buttons, within the grid, and the editor keeps and saves every line.
void TestStartup::longEngineListGivesButtonsOfItsStartAndKeepsTheRest()
{
    QStringList engines;
    for (int i = 0; i < 1000; ++i)
        engines.append(QStringLiteral("E%1|https://example.com/%1?q=").arg(i));
    FormFixture window;
    window.writeEngineList(engines);
    QVERIFY(window.start(Shown::Active));

    const QList<EngineButton *> buttons = window.form->engineButtons();
    QCOMPARE(buttons.size(), 200);
    QCOMPARE(buttons.first()->caption(), QStringLiteral("E0"));
    QCOMPARE(buttons.last()->caption(), QStringLiteral("E199"));
    const QRect grid = window.gridArea()->rect();
    for (const EngineButton *button : buttons)
        QVERIFY2(grid.contains(button->geometry()), qPrintable(button->caption()));

    QTest::mouseClick(window.editButton(), Qt::LeftButton);
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    QCOMPARE(window.readList(QStringLiteral("search.txt")), engines);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
