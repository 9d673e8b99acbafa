// SPDX-License-Identifier: GPL-3.0-or-later
// Where a start keeps the three files: beside the program for a copy of the user's own or
// one that already holds the files, else in the user's data folder, refused with a reason
// when that folder is no folder of the user's; where the parts of an install are found;
// and the first copy of the packaged engine list.
#include "common/specialfiles.h"
#include "instance/datafolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tarvolin;

// Runs findFileFolder, installedPartPath and copyDefaultEngines on real files, links and modes in
// a temporary folder made anew for each row. A _data slot gives the rows: what is on disk
// beforehand, what the start is told and what must come back. The slot of the same name builds
// that state, makes the one call and then checks the disk as well as the answer, so that a right
// answer with a stray file or a changed mode still fails. The enums are registered as metatypes so
// that they can be columns of those tables.
Q_DECLARE_METATYPE(Tarvolin::FileFolder)
Q_DECLARE_METATYPE(Tarvolin::InstalledPart)

namespace {

// What lies at the data folder's place before the start.
enum class DataPlace {
    Nothing,
    // Mode 0700, so there is nothing to narrow and the row turns on the owner alone.
    OwnFolder,
    OwnOpenFolder,     // 0755: others may read
    OwnWritableFolder, // 0777: others may write
    OwnLink,           // the user's link to a folder of the user's elsewhere
    OthersLink,        // another user's link to a folder of the user's elsewhere
    File,
    // The folder's parent is a regular file, so making the folder fails even for root, whom a
    // read-only parent would not stop.
    UnderAFile
};

// Permission bits with set-id and sticky bits, without the file type. stat follows links, so for a
// link this is the mode of the folder it leads to. A failed stat gives 0, which none of the
// callers expects, so a missing file fails their comparison.
mode_t modeOf(const QString &path)
{
    struct stat status
    {
    };
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// Makes a link another user's: root gives it to nobody; for an ordinary user, the link
// is the user's own, and root's the only other owner that is trusted, so the test
// cannot be made.
bool giveToAnotherUser(const QString &link)
{
    if (geteuid() != 0)
        return false;
    const passwd *nobody = getpwnam("nobody");
    // lchown changes the link itself; chown would follow it and give away the folder behind it,
    // which has to stay the user's. getpwnam gives null where there is no such account, and the
    // caller then skips the row.
    return nobody &&
           lchown(QFile::encodeName(link).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

// Creates the file or empties an old one. A short write counts as a failure, and the file is
// closed on return, before the code under test looks at it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The macro specializes a template of Qt's and so has to stand outside the unnamed namespace, yet
// before the first column or QFETCH of this type.
Q_DECLARE_METATYPE(DataPlace)

class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void filesLiveWhereTheyAreKept_data();
    void filesLiveWhereTheyAreKept();
    void programFolderThatOthersMayWriteIsNarrowedOrRefused_data();
    void programFolderThatOthersMayWriteIsNarrowedOrRefused();
    void partsAreFoundBesideOrInThePackagesFolders_data();
    void partsAreFoundBesideOrInThePackagesFolders();
    void defaultEnginesAreCopiedOnlyWhereNoneAre_data();
    void defaultEnginesAreCopiedOnlyWhereNoneAre();
};

// Rows with a data place other than Nothing all set xdgDataHome to "xdg", because the test builds
// those places at xdg/tarvolin. An expected mode of 0 also selects which check of the disk is made
// at the end.
void TestDataFolder::filesLiveWhereTheyAreKept_data()
{
    QTest::addColumn<QStringList>("programFiles"); // what the program folder holds
    QTest::addColumn<bool>("writable");            // whether the user may write to it
    QTest::addColumn<QString>("xdgDataHome");      // "" unset, else below the test folder
    QTest::addColumn<bool>("hasHome");
    QTest::addColumn<DataPlace>("dataPlace");
    QTest::addColumn<bool>("otherUser"); // the start is another user's than the folders'
    QTest::addColumn<FileFolder>("expected");
    QTest::addColumn<QString>("expectedFolder"); // below the test folder; "" for none
    QTest::addColumn<int>("expectedMode");       // of the data folder afterwards; 0: none
    QTest::addColumn<bool>("expectedNarrowed");

    const QStringList module{QStringLiteral("tarvolin-window.so")};
    const QString program = QStringLiteral("program");
    const QString xdgData = QStringLiteral("xdg/tarvolin");
    const QString homeData = QStringLiteral("home/.local/share/tarvolin");
    // XDG_DATA_HOME is set here too, so the row shows that a writable folder holding the module
    // goes before the data folder.
    QTest::newRow("writable folder of the program")
        << module << true << "xdg" << true << DataPlace::Nothing << false
        << FileFolder::ProgramFolder << program << 0 << false;
    QTest::newRow("read-only folder with the history")
        << (module + QStringList{"hist.txt"}) << false << "xdg" << true << DataPlace::Nothing
        << false << FileFolder::ProgramFolder << program << 0 << false;
    // Either of the files is enough to keep a read-only folder in use, even with no module beside
    // it.
    QTest::newRow("read-only folder with the settings alone")
        << QStringList{"settings.txt"} << false << "xdg" << true << DataPlace::Nothing << false
        << FileFolder::ProgramFolder << program << 0 << false;
    QTest::newRow("read-only folder without the files")
        << module << false << "xdg" << true << DataPlace::Nothing << false << FileFolder::DataFolder
        << xdgData << 0700 << false;
    // Being writable is not enough: without the module the folder is not taken for a copy of the
    // user's own, or root would get the files among the system's programs.
    QTest::newRow("writable folder without the module, as root's /usr/bin")
        << QStringList{} << true << "xdg" << true << DataPlace::Nothing << false
        << FileFolder::DataFolder << xdgData << 0700 << false;
    // Only "home" exists beforehand, so .local, share and tarvolin all have to be made, the last
    // with mode 0700.
    QTest::newRow("no XDG_DATA_HOME: the home's data folder, parents made")
        << module << false << "" << true << DataPlace::Nothing << false << FileFolder::DataFolder
        << homeData << 0700 << false;
    QTest::newRow("relative XDG_DATA_HOME is ignored")
        << module << false << "relative" << true << DataPlace::Nothing << false
        << FileFolder::DataFolder << homeData << 0700 << false;
    // 0755 lets others read but not write, so the mode is left as the user set it; only write
    // access leads to narrowing.
    QTest::newRow("the user's own data folder keeps its mode")
        << module << false << "xdg" << true << DataPlace::OwnOpenFolder << false
        << FileFolder::DataFolder << xdgData << 0755 << false;
    QTest::newRow("the user's own data folder")
        << module << false << "xdg" << true << DataPlace::OwnFolder << false
        << FileFolder::DataFolder << xdgData << 0700 << false;
    // The path is expected back although the folder is refused, as in the other refusals except
    // NoHome, which has no path to give.
    QTest::newRow("a data folder that is a file")
        << module << false << "xdg" << true << DataPlace::File << false
        << FileFolder::DataNotAFolder << xdgData << 0 << false;
    QTest::newRow("another user's data folder")
        << module << false << "xdg" << true << DataPlace::OwnFolder << true
        << FileFolder::DataNotYours << xdgData << 0700 << false;
    QTest::newRow("a data folder that cannot be made")
        << module << false << "xdg" << true << DataPlace::UnderAFile << false
        << FileFolder::DataCannotBeMade << QStringLiteral("xdg/file/tarvolin") << 0 << false;
    QTest::newRow("no home and no XDG_DATA_HOME")
        << module << false << "" << false << DataPlace::Nothing << false << FileFolder::NoHome << ""
        << 0 << false;
    QTest::newRow("the user's own data folder that others may write is narrowed")
        << module << false << "xdg" << true << DataPlace::OwnWritableFolder << false
        << FileFolder::DataFolder << xdgData << 0700 << true;
    QTest::newRow("the user's own link to a folder of the user's")
        << module << false << "xdg" << true << DataPlace::OwnLink << false << FileFolder::DataFolder
        << xdgData << 0700 << false;
    // The folder behind the link is the user's and 0700, as in the row before; only the owner of
    // the link differs, and that alone has to bring the refusal.
    QTest::newRow("another user's link to a folder of the user's")
        << module << false << "xdg" << true << DataPlace::OthersLink << false
        << FileFolder::LinkNotYours << xdgData << 0 << false;
    // Ownership goes before narrowing: the mode has to stay 0777 and narrowed false, though the
    // test process itself could change the folder.
    QTest::newRow("another user's data folder that others may write")
        << module << false << "xdg" << true << DataPlace::OwnWritableFolder << true
        << FileFolder::DataNotYours << xdgData << 0777 << false;
}

// Builds the program folder, the home and the data place of the row, asks findFileFolder once,
// then compares the answer, the path, the narrowed flag and what is on disk.
void TestDataFolder::filesLiveWhereTheyAreKept()
{
    QFETCH(QStringList, programFiles);
    QFETCH(bool, writable);
    QFETCH(QString, xdgDataHome);
    QFETCH(bool, hasHome);
    QFETCH(DataPlace, dataPlace);
    QFETCH(bool, otherUser);
    QFETCH(FileFolder, expected);
    QFETCH(QString, expectedFolder);
    QFETCH(int, expectedMode);
    QFETCH(bool, expectedNarrowed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("program")));
    // Set outright, because mkpath's mode depends on the umask: with 002 the folder would be 0775,
    // open to the group, and could be narrowed where the rows expect it not to be.
    QCOMPARE(chmod(QFile::encodeName(root.filePath("program")).constData(), 0755), 0);
    QVERIFY(root.mkpath(QStringLiteral("home")));
    for (const QString &name : programFiles)
        QVERIFY(writeFile(root.filePath("program/" + name), "x"));

    // Stays empty for an unset variable. "relative" must not be joined to the test folder, since
    // root.filePath would make it absolute and the row would test nothing.
    QString xdgPath;
    if (xdgDataHome == QLatin1String("relative"))
        xdgPath = QStringLiteral("relative/data");
    else if (!xdgDataHome.isEmpty())
        xdgPath = root.filePath(xdgDataHome);
    const QString dataFolder = root.filePath(QStringLiteral("xdg/tarvolin"));
    switch (dataPlace) {
    case DataPlace::Nothing:
        break;
    case DataPlace::OwnFolder:
        QVERIFY(root.mkpath(QStringLiteral("xdg/tarvolin")));
        QVERIFY(QFile::setPermissions(dataFolder,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        break;
    case DataPlace::OwnOpenFolder:
        QVERIFY(root.mkpath(QStringLiteral("xdg/tarvolin")));
        QCOMPARE(chmod(QFile::encodeName(dataFolder).constData(), 0755), 0);
        break;
    case DataPlace::OwnWritableFolder:
        QVERIFY(root.mkpath(QStringLiteral("xdg/tarvolin")));
        QCOMPARE(chmod(QFile::encodeName(dataFolder).constData(), 0777), 0);
        break;
    case DataPlace::OwnLink:
    case DataPlace::OthersLink:
        QVERIFY(root.mkpath(QStringLiteral("xdg")));
        QVERIFY(root.mkpath(QStringLiteral("elsewhere")));
        // Closed to others, so that neither link row can be decided by the mode of the folder
        // behind the link.
        QCOMPARE(chmod(QFile::encodeName(root.filePath("elsewhere")).constData(), 0700), 0);
        QVERIFY(QFile::link(root.filePath(QStringLiteral("elsewhere")), dataFolder));
        // giveToAnotherUser is called only for OthersLink; the user's own link goes on without
        // root.
        if (dataPlace == DataPlace::OthersLink && !giveToAnotherUser(dataFolder))
            QSKIP("another user's link takes root to make, or an ordinary user to test");
        break;
    case DataPlace::File:
        QVERIFY(root.mkpath(QStringLiteral("xdg")));
        QVERIFY(writeFile(dataFolder, "not a folder"));
        break;
    case DataPlace::UnderAFile:
        QVERIFY(root.mkpath(QStringLiteral("xdg")));
        QVERIFY(writeFile(root.filePath(QStringLiteral("xdg/file")), "not a folder"));
        // Moves XDG_DATA_HOME from the folder to the file, so that the data folder asked for is
        // xdg/file/tarvolin.
        xdgPath = root.filePath(QStringLiteral("xdg/file"));
        break;
    }

    // The input holds bare pointers into these three arrays, so they are named variables that
    // outlive the call; pointers into temporaries would dangle.
    const QByteArray programDir = QFile::encodeName(root.filePath(QStringLiteral("program")));
    const QByteArray xdg = QFile::encodeName(xdgPath);
    const QByteArray home = QFile::encodeName(root.filePath(QStringLiteral("home")));
    FileFolderInput input;
    input.programDir = programDir.constData();
    // Told, not found out: the folder on disk is 0755 in all rows, and the read-only rows
    // therefore work for root too, who may write anywhere.
    input.programDirWritable = writable;
    // Null stands for an unset variable, as getenv would give it; xdg.constData() would be an
    // empty string instead, which is another case.
    input.xdgDataHome = xdgPath.isEmpty() ? nullptr : xdg.constData();
    input.home = hasHome ? home.constData() : nullptr;
    // The folders keep their real owner and the start claims the next uid, which makes them
    // another user's without any need for root.
    input.uid = otherUser ? getuid() + 1 : getuid();
    // Not initialized, yet read after every result, so findFileFolder has to fill it in for
    // refusals too; for NoHome it has to be an empty string.
    char folder[PATH_MAX];
    bool narrowed = false;
    QCOMPARE(findFileFolder(input, folder, &narrowed), expected);
    QCOMPARE(narrowed, expectedNarrowed);
    QCOMPARE(QFile::decodeName(folder),
             expectedFolder.isEmpty() ? QString() : root.filePath(expectedFolder));
    if (expectedMode) {
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(modeOf(QFile::decodeName(folder)), mode_t(expectedMode));
    } else if (expected != FileFolder::ProgramFolder && expected != FileFolder::DataNotAFolder) {
        // Reached by DataCannotBeMade, NoHome and LinkNotYours: a refused XDG folder must not lead
        // to a data folder quietly made in the home instead.
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("home/.local"))));
    }
    // The program folder never gains a file of the choice's making.
    QCOMPARE(QDir(QFile::decodeName(programDir))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                 .size(),
             programFiles.size());
}

// A copy of the program in a folder that others may write keeps its files there only
// when the folder is the user's, and then the user's alone.
void TestDataFolder::programFolderThatOthersMayWriteIsNarrowedOrRefused_data()
{
    // The mode before the start; expectedMode is the one after it, and the two differ exactly in
    // the rows that expect narrowing.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<FileFolder>("expected");
    QTest::addColumn<int>("expectedMode");
    QTest::addColumn<bool>("expectedNarrowed");

    QTest::newRow("the user's, others may write")
        << 0777 << false << FileFolder::ProgramFolder << 0700 << true;
    QTest::newRow("the user's, the group may write")
        << 0775 << false << FileFolder::ProgramFolder << 0700 << true;
    // Narrowing sets the whole mode, so 01777 becomes 0700 and loses the sticky bit too, which
    // modeOf would show.
    QTest::newRow("the user's, sticky and open to all")
        << 01777 << false << FileFolder::ProgramFolder << 0700 << true;
    QTest::newRow("the user's, others may read")
        << 0755 << false << FileFolder::ProgramFolder << 0755 << false;
    // A folder of another user's is refused and left at 0777, where the same mode in the first row
    // is narrowed and used.
    QTest::newRow("another user's, others may write")
        << 0777 << true << FileFolder::OpenToOthers << 0777 << false;
}

void TestDataFolder::programFolderThatOthersMayWriteIsNarrowedOrRefused()
{
    QFETCH(int, mode);
    QFETCH(bool, otherUser);
    QFETCH(FileFolder, expected);
    QFETCH(int, expectedMode);
    QFETCH(bool, expectedNarrowed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(program));
    QVERIFY(writeFile(program + QStringLiteral("/tarvolin-window.so"), "x"));
    const QByteArray programDir = QFile::encodeName(program);
    // chmod is not subject to the umask, so the folder has exactly the mode of the row, the sticky
    // bit included.
    QCOMPARE(chmod(programDir.constData(), static_cast<mode_t>(mode)), 0);

    FileFolderInput input;
    input.programDir = programDir.constData();
    input.programDirWritable = true;
    input.uid = otherUser ? getuid() + 1 : getuid();
    char folder[PATH_MAX];
    bool narrowed = false;
    QCOMPARE(findFileFolder(input, folder, &narrowed), expected);
    // The program folder is named in the refused row as well.
    QCOMPARE(QFile::decodeName(folder), program);
    QCOMPARE(narrowed, expectedNarrowed);
    QCOMPARE(modeOf(program), mode_t(expectedMode));
}

// The paths are compared as text, so the package's folders have to come back as usr/lib or
// usr/share, with no "usr/bin/.." left in them.
void TestDataFolder::partsAreFoundBesideOrInThePackagesFolders_data()
{
    QTest::addColumn<QStringList>("installed"); // files made below the test folder
    QTest::addColumn<InstalledPart>("part");
    QTest::addColumn<QString>("expected"); // below the test folder

    const QString besideModule = QStringLiteral("usr/bin/tarvolin-window.so");
    const QString packagedModule = QStringLiteral("usr/lib/tarvolin/tarvolin-window.so");
    // Both modules exist, so the row settles the order: the one beside the program wins.
    QTest::newRow("module beside the program")
        << QStringList{besideModule, packagedModule} << InstalledPart::WindowModule << besideModule;
    QTest::newRow("module in the package's library folder")
        << QStringList{packagedModule} << InstalledPart::WindowModule << packagedModule;
    // With nothing found there is still a path to return, the one beside the program, and the call
    // still reports success.
    QTest::newRow("no module anywhere: the place beside the program")
        << QStringList{} << InstalledPart::WindowModule << besideModule;
    QTest::newRow("manual in the package's documentation folder")
        << QStringList{"usr/share/doc/tarvolin/manual.html"} << InstalledPart::Manual
        << "usr/share/doc/tarvolin/manual.html";
    QTest::newRow("manual beside the program")
        << QStringList{"usr/bin/manual.html", "usr/share/doc/tarvolin/manual.html"}
        << InstalledPart::Manual << "usr/bin/manual.html";
    // The list in the program folder exists and the package's does not, yet the package's path is
    // given: this part is not looked for on disk beside the program.
    QTest::newRow("default engines are the package's, never the program folder's list")
        << QStringList{"usr/bin/search.txt"} << InstalledPart::DefaultEngines
        << "usr/share/tarvolin/search.txt";
}

void TestDataFolder::partsAreFoundBesideOrInThePackagesFolders()
{
    QFETCH(QStringList, installed);
    QFETCH(InstalledPart, part);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    // Made even when the row installs nothing, so that the program's own folder exists in every
    // case.
    QVERIFY(root.mkpath(QStringLiteral("usr/bin")));
    for (const QString &file : installed) {
        // path() is the directory part, as "usr/lib/tarvolin" for the packaged module; mkpath
        // succeeds when it is already there.
        QVERIFY(root.mkpath(QFileInfo(file).path()));
        QVERIFY(writeFile(root.filePath(file), "x"));
    }
    char path[PATH_MAX];
    QVERIFY(installedPartPath(
        QFile::encodeName(root.filePath(QStringLiteral("usr/bin"))).constData(), part, path));
    QCOMPARE(QFile::decodeName(path), root.filePath(expected));
}

void TestDataFolder::defaultEnginesAreCopiedOnlyWhereNoneAre_data()
{
    // Null and empty differ here: QByteArray() means no file, QByteArray("") a file of no bytes.
    QTest::addColumn<QByteArray>("existing"); // the folder's list before; null: none
    QTest::addColumn<int>("defaults");        // 0 none, 1 a file, 2 a FIFO
    QTest::addColumn<bool>("expectedResult");
    QTest::addColumn<QByteArray>("expectedList"); // null: none afterwards

    // The length is passed because the text is UTF-16LE, with a NUL after each of these letters;
    // without it the array would end at the first one.
    const QByteArray packaged("\xff\xfe"
                              "W\0i\0k\0i\0|\0h\0t\0t\0p\0s\0:\0/\0/\0\r\0\n\0",
                              28);
    QTest::newRow("missing list is copied whole") << QByteArray() << 1 << true << packaged;
    QTest::newRow("the user's list stays") << QByteArray("mine") << 1 << true << QByteArray("mine");
    // An empty list is a list: it must not be filled with the defaults, since the test goes by
    // whether the file exists and not by its size.
    QTest::newRow("an empty list of the user's stays")
        << QByteArray("") << 1 << true << QByteArray("");
    // A missing packaged list is no failure, while the FIFO below is one.
    QTest::newRow("no packaged list: nothing made") << QByteArray() << 0 << true << QByteArray();
    // Opening a FIFO to read waits for a writer, and here there is none, so a copy that opened it
    // plainly would hang the start.
    QTest::newRow("a FIFO for the packaged list is not read")
        << QByteArray() << 2 << false << QByteArray();
}

void TestDataFolder::defaultEnginesAreCopiedOnlyWhereNoneAre()
{
    QFETCH(QByteArray, existing);
    QFETCH(int, defaults);
    QFETCH(bool, expectedResult);
    QFETCH(QByteArray, expectedList);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("data")));
    const QString list = root.filePath(QStringLiteral("data/search.txt"));
    const QString packagedList = root.filePath(QStringLiteral("search.txt"));
    if (!existing.isNull())
        QVERIFY(writeFile(list, existing));
    if (defaults == 1)
        QVERIFY(
            writeFile(packagedList, QByteArray("\xff\xfe"
                                               "W\0i\0k\0i\0|\0h\0t\0t\0p\0s\0:\0/\0/\0\r\0\n\0",
                                               28)));
    else if (defaults == 2)
        QVERIFY(makeFifo(packagedList));

    QCOMPARE(
        copyDefaultEngines(QFile::encodeName(packagedList).constData(),
                           QFile::encodeName(root.filePath(QStringLiteral("data"))).constData()),
        expectedResult);
    if (expectedList.isNull()) {
        QVERIFY(!QFileInfo::exists(list));
    } else {
        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expectedList);
        // Only a list the copy itself made has to be 0600; the mode of one written by the test
        // depends on the umask.
        if (existing.isNull())
            QCOMPARE(modeOf(list), mode_t(0600));
    }
    // No temporary copy is left behind.
    QCOMPARE(QDir(root.filePath(QStringLiteral("data")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                 .size(),
             expectedList.isNull() ? 0 : 1);
}

// No application object is made, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
