// SPDX-License-Identifier: GPL-3.0-or-later
// What the running window takes from a later launch's identifier, and the message that
// ends that launch's feedback.
#include "platform/startupnotification.h"

#include <QTest>

using namespace Tarvolin;

// Runs three free functions over tables of rows, without an application object: one reads a launch
// time out of a startup identifier, one builds the remove message and one cuts a message into
// 20-byte pieces. Qt Test calls each _data function before its partner, which fetches the columns
// by name, so column names and QFETCH names must agree.
class TestStartupNotification final : public QObject
{
    Q_OBJECT

private slots:
    void launchTime_data()
    {
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<qint64>("time"); // -1: none

        QTest::newRow("at the end") << QByteArray("xfce4-panel-123-host_TIME4567") << qint64(4567);
        // Of the several numbers here only the digits after _TIME count, so 1039 is expected and
        // not 1700000000 or 123456.
        QTest::newRow("desktop's own form")
            << QByteArray("host;1700000000;123456;1234_TIME1039") << qint64(1039);
        QTest::newRow("the last marker counts") << QByteArray("a_TIME12-b_TIME34") << qint64(34);
        QTest::newRow("largest 32-bit time")
            << QByteArray("x_TIME4294967295") << qint64(4294967295);
        QTest::newRow("past 32 bits") << QByteArray("x_TIME4294967296") << qint64(-1);
        // The value would be 1 and fit in 32 bits; its length alone rules it out, as no 32-bit
        // number needs more than ten digits.
        QTest::newRow("eleven digits") << QByteArray("x_TIME00000000001") << qint64(-1);
        QTest::newRow("no marker") << QByteArray("panel-123-host") << qint64(-1);
        QTest::newRow("nothing after the marker") << QByteArray("x_TIME") << qint64(-1);
        QTest::newRow("letters after the digits") << QByteArray("x_TIME12ab") << qint64(-1);
        QTest::newRow("sign") << QByteArray("x_TIME-12") << qint64(-1);
        // X11 uses time 0 for CurrentTime, so it names no moment and must come back as an empty
        // optional, not as 0.
        QTest::newRow("zero is no time") << QByteArray("x_TIME0") << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
    }

    void launchTime()
    {
        QFETCH(QByteArray, startupId);
        QFETCH(qint64, time);

        const std::optional<quint32> found = startupIdTimestamp(startupId);
        QCOMPARE(found.has_value(), time >= 0);
        if (found)
            QCOMPARE(qint64(*found), time);
    }

    void removeMessage_data()
    {
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<QByteArray>("message");

        QTest::newRow("plain") << QByteArray("panel-1_TIME5")
                               << QByteArray("remove: ID=panel-1_TIME5");
        // The identifier is three bytes: a, a quote, b. The value gets quotes around it and a
        // backslash before the inner one.
        QTest::newRow("quote") << QByteArray("a\"b") << QByteArray("remove: ID=\"a\\\"b\"");
        QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("remove: ID=\"a\\\\b\"");
        QTest::newRow("space") << QByteArray("a b") << QByteArray("remove: ID=\"a b\"");
    }

    void removeMessage()
    {
        QFETCH(QByteArray, startupId);
        QFETCH(QByteArray, message);

        QCOMPARE(startupRemoveMessage(startupId), message);
    }

    void messagePieces_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QList<QByteArray>>("pieces");

        // Twelve bytes of text and eight NULs make 20. The length is given because the constructor
        // would otherwise stop at the first NUL.
        QTest::newRow("short") << QByteArray("remove: ID=x")
                               << QList<QByteArray>{QByteArray("remove: ID=x\0\0\0\0\0\0\0\0", 20)};
        // The terminating NUL needs a piece of its own.
        QTest::newRow("exactly one piece")
            << QByteArray("remove: ID=abcdefghi")
            << QList<QByteArray>{QByteArray("remove: ID=abcdefghi"), QByteArray(20, '\0')};
        // 22 bytes: 20 go in the first piece, then jk and 18 NULs, which also end the text.
        QTest::newRow("two pieces") << QByteArray("remove: ID=abcdefghijk")
                                    << QList<QByteArray>{QByteArray("remove: ID=abcdefghi"),
                                                         QByteArray("jk") + QByteArray(18, '\0')};
    }

    void messagePieces()
    {
        QFETCH(QByteArray, message);
        QFETCH(QList<QByteArray>, pieces);

        QCOMPARE(startupMessagePieces(message), pieces);
    }
};

QTEST_APPLESS_MAIN(TestStartupNotification)
#include "tst_startupnotification.moc"
