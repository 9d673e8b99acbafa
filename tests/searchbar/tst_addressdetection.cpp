// SPDX-License-Identifier: GPL-3.0-or-later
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
    void typedAddressesOpenTheHostTyped_data();
    void typedAddressesOpenTheHostTyped();
    void openerAddsASchemeOnlyBeforeWww_data();
    void openerAddsASchemeOnlyBeforeWww();
};

// A target of "none" means the query is no address: the go button searches it. The
// rows of the host rule come after those of the endings.
void TestAddressDetection::typedAddressesOpenTheHostTyped_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("target");

    // Stands for an absent result, so that one string column can hold both outcomes. It works
    // because no row expects the word itself as a target.
    const QString none = QStringLiteral("none");
    QTest::newRow("short query") << "ab" << none;
    QTest::newRow("search words") << "cats dogs" << none;
    QTest::newRow("non-ASCII") << QStringLiteral("кот ü") << none;
    QTest::newRow("empty query") << "" << none;
    QTest::newRow("white space only") << " \t " << none;
    QTest::newRow("ending") << "example.org"
                            << "http://www.example.org";
    // The scheme is recognised in either letter case and the text is handed on as typed, with no
    // lower-casing.
    QTest::newRow("scheme in upper case") << "HTTP://Example.com"
                                          << "HTTP://Example.com";
    QTest::newRow("www with a space in the path") << "www.example.com/a b"
                                                  << "www.example.com/a b";
    QTest::newRow("upper-case WWW") << "WWW.EXAMPLE"
                                    << "WWW.EXAMPLE";
    QTest::newRow("https with a space") << "https://example.org/a b"
                                        << "https://example.org/a b";
    QTest::newRow("short ending") << "x.in"
                                  << "http://www.x.in";
    // An ending counts only as the last label: "in" is accepted in "x.in" but not here, where it
    // comes first.
    QTest::newRow("ending reversed") << "in.x" << none;
    QTest::newRow("upper-case ending") << "SHOP.DE"
                                       << "http://www.SHOP.DE";

    // White space at the ends is no part of the address, and none may stand in the host.
    QTest::newRow("leading space, as pasted") << " github.com"
                                              << "http://www.github.com";
    QTest::newRow("spaces around a scheme") << "  https://example.org/a  "
                                            << "https://example.org/a";
    // U+00A0 counts as white space as well, so a test for the plain space alone would leave it in
    // the target.
    QTest::newRow("no-break space after www")
        << QStringLiteral("www.example.org\u00A0") << "www.example.org";
    // The text contains ".com", but the label goes on to "common", and the space falls inside what
    // would have to be the host.
    QTest::newRow("ending in the first of several words") << "the.common cold" << none;
    QTest::newRow("ending inside a word") << "subprocess.run timeout" << none;
    // The label after the dot is "run". Its first two letters match the "ru" ending, so the
    // comparison has to take the whole label. With no second word here, the space rule cannot be
    // what rejects it.
    QTest::newRow("ending inside a word, alone") << "subprocess.run" << none;
    QTest::newRow("attribute and a word") << "plt.plot legend" << none;
    QTest::newRow("ending in the last word") << "pandas df.info" << none;
    QTest::newRow("ending after a space") << "what is .net" << none;
    QTest::newRow("ending inside the second label") << "np.round half" << none;
    // The same host is accepted alone in the next row. The words after it make the text a search,
    // as no slash, question mark or hash ends the host before the space.
    QTest::newRow("address followed by words") << "asp.net core tutorial" << none;
    QTest::newRow("address alone") << "asp.net"
                                   << "http://www.asp.net";
    QTest::newRow("white space in a www host") << "www.ex ample.com" << none;
    // A dot and a plausible last label are not enough, so file names such as this one are
    // searched.
    QTest::newRow("last label not listed") << "main.rs" << none;

    // A user part would open a host the user did not mean.
    QTest::newRow("mail address") << "user@example.com" << none;
    // In a URL everything before the "@" is a user part, so this text would open evil.ru although
    // it begins with example.com.
    QTest::newRow("host hidden behind a user part") << "example.com@evil.ru" << none;
    QTest::newRow("mail address behind www") << "www.user@example.com" << none;

    // Schemes and markers count only at the start; only web addresses are opened.
    QTest::newRow("other scheme with an ending") << "ftp://ftp.debian.org" << none;
    QTest::newRow("file address with a marker after it") << "file:///etc/passwd#http://" << none;
    QTest::newRow("local path holding www") << "Downloads/www.report.sh" << none;
    QTest::newRow("backslash path holding www") << "Downloads\\www.report.com" << none;
    QTest::newRow("Windows path") << "C:\\x\\y" << none;
    QTest::newRow("smb with www") << "smb://www.example.com/share" << none;
    QTest::newRow("ssh with www") << "ssh://www.example.com" << none;
    QTest::newRow("script with a marker") << "javascript:alert(1)//http://" << none;
    QTest::newRow("data with www") << "data:text/html,<script>x</script>www." << none;
    QTest::newRow("mailto") << "mailto:user@example.com" << none;
    QTest::newRow("www after a word") << "see www.example.com" << none;
    QTest::newRow("https after a word") << "see https://example.com" << none;
    // The marker needs a host after it.
    QTest::newRow("www alone") << "www." << none;

    // Hosts as a browser reads them: compatibility forms folded, ideographic stops as dots.
    QTest::newRow("ideographic full stop, three labels")
        << QStringLiteral("en\u3002wikipedia.org")
        << QStringLiteral("http://en\u3002wikipedia.org");
    QTest::newRow("ideographic full stop, two labels")
        << QStringLiteral("example\u3002org") << QStringLiteral("http://www.example\u3002org");
    QTest::newRow("full-width dots") << QStringLiteral("en\uFF0Ewikipedia\uFF0Eorg")
                                     << QStringLiteral("http://en\uFF0Ewikipedia\uFF0Eorg");
    QTest::newRow("half-width ideographic stop")
        << QStringLiteral("example\uFF61com") << QStringLiteral("http://www.example\uFF61com");
    // Folding serves the decision alone: the letters read as "ex.com", which has a known ending,
    // yet the target holds the full-width forms that were typed.
    QTest::newRow("full-width letters")
        << QStringLiteral("\uFF45\uFF58.\uFF43\uFF4F\uFF4D")
        << QStringLiteral("http://www.\uFF45\uFF58.\uFF43\uFF4F\uFF4D");
    // U+3000 is white space too, and inside the host it rejects the text like a plain space.
    QTest::newRow("ideographic space in the host") << QStringLiteral("example\u3000.com") << none;

    // A host below its domain keeps its name: "www." before it would name another host.
    QTest::newRow("three labels and a path") << "en.wikipedia.org/wiki/Cat"
                                             << "http://en.wikipedia.org/wiki/Cat";
    QTest::newRow("three labels alone") << "news.ycombinator.com"
                                        << "http://news.ycombinator.com";
    QTest::newRow("three labels and a closing slash") << "docs.python.org/3/"
                                                      << "http://docs.python.org/3/";
    QTest::newRow("country domain of two labels") << "example.co.uk"
                                                  << "http://example.co.uk";
    QTest::newRow("country domain under com") << "example.com.au"
                                              << "http://example.com.au";
    // The port and the path are cut off before the last label is compared, which leaves "de" as
    // the ending.
    QTest::newRow("three labels and a port") << "mail.example.de:8443/in"
                                             << "http://mail.example.de:8443/in";
    QTest::newRow("three labels before a space") << "en.wikipedia.org cats" << none;
    QTest::newRow("two labels and a path") << "example.org/a.b.c"
                                           << "http://www.example.org/a.b.c";
    QTest::newRow("two labels and a port") << "example.org:8080"
                                           << "http://www.example.org:8080";
    // The host ends at the question mark even without a slash, so the space belongs to the
    // parameters and is allowed.
    QTest::newRow("parameters with a space") << "example.org?q=a b"
                                             << "http://www.example.org?q=a b";
    QTest::newRow("bookmark") << "example.org#top"
                              << "http://www.example.org#top";
    QTest::newRow("closing dot") << "example.org."
                                 << "http://www.example.org.";
    // Two dots in a row leave a label without characters, which no host name may have, although
    // "com" is a known ending.
    QTest::newRow("empty label") << "a..com" << none;
    QTest::newRow("ending alone") << ".ua" << none;
    QTest::newRow("two letters with an ending missed") << ".u" << none;
    QTest::newRow("upper-case host of three labels") << "EN.WIKIPEDIA.ORG"
                                                     << "http://EN.WIKIPEDIA.ORG";

    // Hosts of the local network and the machine itself, as a whole text.
    QTest::newRow("localhost") << "localhost"
                               << "http://localhost";
    QTest::newRow("localhost with a port") << "localhost:8080"
                                           << "http://localhost:8080";
    // The host name matches in any letter case. The question mark is accepted because it follows a
    // path.
    QTest::newRow("localhost, port and path") << "LocalHost:3000/api/v1?x=1"
                                              << "http://LocalHost:3000/api/v1?x=1";
    QTest::newRow("IPv4") << "192.168.1.1"
                          << "http://192.168.1.1";
    QTest::newRow("IPv4 with a port and a path") << "10.0.0.254:631/printers/"
                                                 << "http://10.0.0.254:631/printers/";
    QTest::newRow("IPv4 with a path holding an ending") << "127.0.0.1/x.com"
                                                        << "http://127.0.0.1/x.com";
    // Colons inside the brackets belong to the address, and the port is read after the closing
    // one.
    QTest::newRow("IPv6 loopback with a port") << "[::1]:631"
                                               << "http://[::1]:631";
    QTest::newRow("IPv6 in full") << "[2001:db8:0:0:0:0:0:1]"
                                  << "http://[2001:db8:0:0:0:0:0:1]";
    // The dotted part takes the place of the last two groups of sixteen bits.
    QTest::newRow("IPv6 with IPv4 at its end") << "[::ffff:192.168.1.1]/"
                                               << "http://[::ffff:192.168.1.1]/";
    // The largest value of a sixteen-bit port. The row "port too large" goes one above it.
    QTest::newRow("highest port") << "localhost:65535"
                                  << "http://localhost:65535";

    // Anything else around such a host, or a host that is not one, is searched.
    QTest::newRow("words before an IPv4") << "ping 192.168.1.1" << none;
    // Trimming leaves a text that is an address as a whole, so this is opened although other
    // spaces around such hosts lead to a search.
    QTest::newRow("space after an IPv4") << "192.168.1.1 "
                                         << "http://192.168.1.1";
    QTest::newRow("space in the path") << "localhost:8080/a b" << none;
    QTest::newRow("localhost in words") << "localhost setup" << none;
    QTest::newRow("localhost and more letters") << "localhosts" << none;
    QTest::newRow("number too large") << "192.168.1.256" << none;
    // Some address parsers take fewer than four numbers as a short form. Exactly four are needed
    // here.
    QTest::newRow("three numbers") << "192.168.1" << none;
    QTest::newRow("five numbers") << "1.2.3.4.5" << none;
    // Read as octal, 010 is 8, so the same text could name two different machines.
    QTest::newRow("leading zero, read as octal by some") << "010.0.0.1" << none;
    QTest::newRow("port too large") << "localhost:65536" << none;
    QTest::newRow("port zero") << "localhost:0" << none;
    QTest::newRow("empty port") << "localhost:/x" << none;
    QTest::newRow("port of letters") << "localhost:http" << none;
    // After the host a port or a slash may follow, but not a question mark directly.
    QTest::newRow("text after the host") << "localhost?x" << none;
    QTest::newRow("IPv6 without brackets") << "::1" << none;
    // The double colon stands for however many zero groups are missing. With two of them the split
    // between the gaps would be undefined.
    QTest::newRow("IPv6 with two gaps") << "[1::2::3]" << none;
    QTest::newRow("IPv6 of nine groups") << "[1:2:3:4:5:6:7:8:9]" << none;
    // Eight groups make an address, so seven need a "::" to fill the missing one.
    QTest::newRow("IPv6 of seven groups without a gap") << "[1:2:3:4:5:6:7]" << none;
    QTest::newRow("IPv6 group too long") << "[::12345]" << none;
    QTest::newRow("IPv6 with a zone") << "[fe80::1%eth0]" << none;
    QTest::newRow("unclosed bracket") << "[::1" << none;
    QTest::newRow("text after the bracket") << "[::1]x" << none;
    // QChar::isDigit accepts these digits, so a check built on it would let them through. The
    // numbers must be ASCII.
    QTest::newRow("non-ASCII digits") << QStringLiteral("١٩٢.١٦٨.١.١") << none;
}

void TestAddressDetection::typedAddressesOpenTheHostTyped()
{
    QFETCH(QString, query);
    QFETCH(QString, target);

    // An absent result becomes the word the table uses for it, so a wrong acceptance and a wrong
    // rejection both show up as readable strings.
    QCOMPARE(typedAddressTarget(query).value_or(QStringLiteral("none")), target);
}

void TestAddressDetection::openerAddsASchemeOnlyBeforeWww_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("handed");

    QTest::newRow("www") << "www.example.com"
                         << "http://www.example.com";
    // The prefix is compared without regard to letter case, and the text after the added scheme
    // keeps its own.
    QTest::newRow("mixed case") << "wWw.x"
                                << "http://wWw.x";
    QTest::newRow("with a scheme") << "https://www.example.com"
                                   << "https://www.example.com";
    QTest::newRow("leading space") << " www.example.com"
                                   << " www.example.com";
    // The dot is part of the prefix, so a host that merely begins with these letters gets no
    // scheme.
    QTest::newRow("no dot") << "wwwexample.com"
                            << "wwwexample.com";
    // Local paths can go through the same function and must come out unchanged.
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

// Both functions work on strings alone, so no application object is created.
QTEST_APPLESS_MAIN(TestAddressDetection)
#include "tst_addressdetection.moc"
