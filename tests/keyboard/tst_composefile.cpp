// SPDX-License-Identifier: GPL-3.0-or-later
// The compose table is read only from a regular file: a FIFO named by XCOMPOSEFILE
// (or at ~/.XCompose) would otherwise hold the window at its first key.
#include "common/specialfiles.h"
#include "keyboard/composefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tarvolin;

namespace {

// What stands at a place where the library looks for the user's table.
enum class Place { Missing, Regular, Fifo, Directory };

bool arrange(Place place, const QString &path)
{
    switch (place) {
    case Place::Missing:
        return true;
    case Place::Regular: {
        QFile file(path);
        // Each file says which it is.
        const QByteArray text = "# " + QFile::encodeName(path) + "\n<Multi_key> <a> <e> : \"ae\"\n";
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }
    case Place::Fifo:
        return makeSpecialFile(SpecialFile::Fifo, path);
    case Place::Directory:
        return makeSpecialFile(SpecialFile::Directory, path);
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Place)

class TestComposeFile final : public QObject
{
    Q_OBJECT

private slots:
    void looksWhereTheKeyboardLibraryLooks_data();
    void looksWhereTheKeyboardLibraryLooks();
    void readsOnlyARegularFile_data();
    void readsOnlyARegularFile();
};

void TestComposeFile::looksWhereTheKeyboardLibraryLooks_data()
{
    QTest::addColumn<QByteArray>("xcomposeFile");
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("all three") << QByteArray("/t/compose") << QByteArray("/cfg") << QByteArray("/h")
                               << QStringList{"/t/compose", "/cfg/XCompose", "/h/.XCompose"};
    QTest::newRow("no XDG_CONFIG_HOME") << QByteArray() << QByteArray() << QByteArray("/h")
                                        << QStringList{"/h/.config/XCompose", "/h/.XCompose"};
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << QStringList();
}

void TestComposeFile::looksWhereTheKeyboardLibraryLooks()
{
    QFETCH(QByteArray, xcomposeFile);
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QByteArray, home);
    QFETCH(QStringList, files);
    QCOMPARE(userComposeFiles(xcomposeFile, xdgConfigHome, home), files);
}

// The first place that holds something decides, as for the library; what is no
// regular file is passed over, for the program's reading and for the library's.
void TestComposeFile::readsOnlyARegularFile_data()
{
    QTest::addColumn<Place>("first");
    QTest::addColumn<Place>("second");
    QTest::addColumn<bool>("readsFirst");
    QTest::addColumn<bool>("readsSecond");
    QTest::addColumn<QString>("safe"); // "first", "second", "/dev/null", or "" to keep

    QTest::newRow("a regular file") << Place::Regular << Place::Missing << true << false << "";
    QTest::newRow("nothing anywhere") << Place::Missing << Place::Missing << false << false << "";
    QTest::newRow("the second place") << Place::Missing << Place::Regular << false << true << "";
    QTest::newRow("a FIFO, a regular file after it")
        << Place::Fifo << Place::Regular << false << true << "second";
    QTest::newRow("a FIFO alone") << Place::Fifo << Place::Missing << false << false << "/dev/null";
    QTest::newRow("a folder alone")
        << Place::Directory << Place::Missing << false << false << "/dev/null";
}

void TestComposeFile::readsOnlyARegularFile()
{
    QFETCH(Place, first);
    QFETCH(Place, second);
    QFETCH(bool, readsFirst);
    QFETCH(bool, readsSecond);
    QFETCH(QString, safe);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString firstPath = dir.filePath(QStringLiteral("compose"));
    const QString secondPath = dir.filePath(QStringLiteral(".XCompose"));
    QVERIFY(arrange(first, firstPath));
    QVERIFY(arrange(second, secondPath));
    const QStringList files{firstPath, secondPath};

    const QByteArray text = composeTableText(files);
    if (readsFirst)
        QVERIFY2(text.startsWith("# " + QFile::encodeName(firstPath)), text.constData());
    else if (readsSecond)
        QVERIFY2(text.startsWith("# " + QFile::encodeName(secondPath)), text.constData());
    else
        QCOMPARE(text, QByteArray("include \"%L\"\n"));
    const QString expectedSafe = safe == QLatin1String("second") ? secondPath : safe;
    QCOMPARE(safeComposeFile(files), expectedSafe);
}

QTEST_APPLESS_MAIN(TestComposeFile)
#include "tst_composefile.moc"
