// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher opens the window module only when it is a regular file (a FIFO in its place
// would block dlopen for ever) and runs it only when it is of the launcher's own build.
#include "common/specialfiles.h"
#include "instance/moduleload.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <unistd.h>

using namespace Tarvolin;

// Tries loadWindowModule on different things lying at the module's path. The data function pairs a
// kind of file with the result and the build text expected for it. The test function makes that
// file in a fresh temporary folder, loads it once, and compares the result, the build text, the
// handle and the message. Only a row that ends as Loaded calls the entry and closes the handle.
Q_DECLARE_METATYPE(Tarvolin::ModuleLoad)

namespace {

constexpr char ExpectedBuild[] = "5.2 (own build)";

enum class ModulePlace { Missing, OwnBuild, OtherBuild, NoEntry, Text, Folder, Fifo, LinkToFifo };

} // namespace

Q_DECLARE_METATYPE(ModulePlace)

class TestModuleLoad : public QObject
{
    Q_OBJECT

private slots:
    void onlyARegularModuleOfThisBuildRuns_data();
    void onlyARegularModuleOfThisBuildRuns();
};

void TestModuleLoad::onlyARegularModuleOfThisBuildRuns_data()
{
    QTest::addColumn<ModulePlace>("place");
    QTest::addColumn<ModuleLoad>("expected");
    QTest::addColumn<QByteArray>("expectedBuild");

    QTest::newRow("module of this build")
        << ModulePlace::OwnBuild << ModuleLoad::Loaded << QByteArray(ExpectedBuild);
    // A refused build still leaves its text in module.build, so a caller can say which one it
    // found.
    QTest::newRow("module of another build")
        << ModulePlace::OtherBuild << ModuleLoad::OtherBuild << QByteArray("5.1 (old build)");
    QTest::newRow("library without the window")
        << ModulePlace::NoEntry << ModuleLoad::NoEntry << QByteArray();
    QTest::newRow("text file") << ModulePlace::Text << ModuleLoad::NotLoadable << QByteArray();
    QTest::newRow("nothing") << ModulePlace::Missing << ModuleLoad::Missing << QByteArray();
    QTest::newRow("folder") << ModulePlace::Folder << ModuleLoad::NotRegularFile << QByteArray();
    QTest::newRow("FIFO") << ModulePlace::Fifo << ModuleLoad::NotRegularFile << QByteArray();
    QTest::newRow("link to a FIFO")
        << ModulePlace::LinkToFifo << ModuleLoad::NotRegularFile << QByteArray();
}

void TestModuleLoad::onlyARegularModuleOfThisBuildRuns()
{
    QFETCH(ModulePlace, place);
    QFETCH(ModuleLoad, expected);
    QFETCH(QByteArray, expectedBuild);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tarvolin-window.so"));
    switch (place) {
    case ModulePlace::Missing:
        break;
    case ModulePlace::OwnBuild:
        QVERIFY(QFile::copy(QStringLiteral(STUB_OWN_BUILD), path));
        break;
    case ModulePlace::OtherBuild:
        QVERIFY(QFile::copy(QStringLiteral(STUB_OTHER_BUILD), path));
        break;
    case ModulePlace::NoEntry:
        QVERIFY(QFile::copy(QStringLiteral(STUB_NO_ENTRY), path));
        break;
    // The braces end the life of the QFile at the break: its destructor writes out and closes the
    // text before the module is loaded.
    case ModulePlace::Text: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
        break;
    }
    case ModulePlace::Folder:
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tarvolin-window.so")));
        break;
    case ModulePlace::Fifo:
        QVERIFY(makeFifo(path));
        break;
    case ModulePlace::LinkToFifo:
        // The FIFO has a name of its own and the module's name is a link to it, so the answer has
        // to come from what the link leads to.
        QVERIFY(makeFifo(dir.filePath(QStringLiteral("fifo"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("fifo")), path));
        break;
    }

    LoadedModule module;
    QCOMPARE(loadWindowModule(QFile::encodeName(path).constData(), ExpectedBuild, module),
             expected);
    QCOMPARE(QByteArray(module.build), expectedBuild);
    // The handle is null for all results but Loaded, so a caller owes dlclose only then.
    QCOMPARE(module.handle != nullptr, expected == ModuleLoad::Loaded);
    if (expected == ModuleLoad::Loaded) {
        using Entry = int (*)(int, char *[], const char *, const char *, int, void *);
        // The cast has to match the entry's real signature. The call must come before dlclose,
        // which may unmap the code the pointer leads to.
        QCOMPARE(reinterpret_cast<Entry>(module.entry)(0, nullptr, "", "", -1, nullptr), 42);
        dlclose(module.handle);
    }
    if (expected == ModuleLoad::NotLoadable || expected == ModuleLoad::NoEntry)
        QVERIFY(module.message[0] != '\0');
}

QTEST_APPLESS_MAIN(TestModuleLoad)
#include "tst_moduleload.moc"
