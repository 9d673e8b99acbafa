// Address detection: which queries the go button opens as typed addresses, and what
// is handed to the desktop for them.
#include "searchbar/addressdetection.h"

#include <QTest>

#include <optional>

using namespace Tarvolin;

class TestAddressDetection final : public QObject
{
    Q_OBJECT

private slots:
    void typedAddressesAreFoundByTheirSchemeWwwOrEnding_data();
    void typedAddressesAreFoundByTheirSchemeWwwOrEnding();
    void openerAddsASchemeOnlyBeforeWww_data();
    void openerAddsASchemeOnlyBeforeWww();
};

// A target of "none" means the query is no address: the go button searches it.
void TestAddressDetection::typedAddressesAreFoundByTheirSchemeWwwOrEnding_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("target");

    const QString none = QStringLiteral("none");
    QTest::newRow("short query") << "ab" << none;
    QTest::newRow("search words") << "cats dogs" << none;
    QTest::newRow("non-ASCII") << QStringLiteral("кот ü") << none;
    QTest::newRow("empty query") << "" << none;
    QTest::newRow("ending") << "example.org"
                            << "http://www.example.org";
    QTest::newRow("scheme in upper case") << "HTTP://Example.com"
                                          << "HTTP://Example.com";
    QTest::newRow("www with a space") << "www.example.com/a b"
                                      << "www.example.com/a b";
    QTest::newRow("upper-case WWW") << "WWW.EXAMPLE"
                                    << "WWW.EXAMPLE";
    QTest::newRow("https with a space") << "https://example.org/a b"
                                        << "https://example.org/a b";
    QTest::newRow("short ending") << "x.in"
                                  << "http://www.x.in";
    QTest::newRow("ending reversed") << "in.x" << none;
    QTest::newRow("ending inside the text") << "the.common cold"
                                            << "http://www.the.common cold";
    QTest::newRow("upper-case ending") << "SHOP.DE"
                                       << "http://www.SHOP.DE";
    QTest::newRow("other scheme with an ending") << "ftp://x.com"
                                                 << "http://www.ftp://x.com";
    QTest::newRow("short text with an ending") << ".ua"
                                               << "http://www..ua";
    QTest::newRow("two letters with an ending missed") << ".u" << none;
    QTest::newRow("matching the history") << "grape" << none;
}

void TestAddressDetection::typedAddressesAreFoundByTheirSchemeWwwOrEnding()
{
    QFETCH(QString, query);
    QFETCH(QString, target);

    QCOMPARE(typedAddressTarget(query).value_or(QStringLiteral("none")), target);
}

void TestAddressDetection::openerAddsASchemeOnlyBeforeWww_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("handed");

    QTest::newRow("www") << "www.example.com"
                         << "http://www.example.com";
    QTest::newRow("mixed case") << "wWw.x"
                                << "http://wWw.x";
    QTest::newRow("with a scheme") << "https://www.example.com"
                                   << "https://www.example.com";
    QTest::newRow("leading space") << " www.example.com"
                                   << " www.example.com";
    QTest::newRow("no dot") << "wwwexample.com"
                            << "wwwexample.com";
    QTest::newRow("folder") << "/home/user/tarvolin"
                            << "/home/user/tarvolin";
    QTest::newRow("empty") << ""
                           << "";
}

void TestAddressDetection::openerAddsASchemeOnlyBeforeWww()
{
    QFETCH(QString, target);
    QFETCH(QString, handed);
    QCOMPARE(desktopOpenTarget(target), handed);
}

QTEST_APPLESS_MAIN(TestAddressDetection)
#include "tst_addressdetection.moc"
