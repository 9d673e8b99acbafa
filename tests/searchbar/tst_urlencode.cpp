// SPDX-License-Identifier: GPL-3.0-or-later
#include "searchbar/urlencode.h"

#include <QTest>

using namespace Tarvolin;

namespace {

// Joins pieces written as UTF-16 literals with single code units that a literal cannot
// hold on its own, such as an unpaired surrogate.
QString unit(char16_t codeUnit)
{
    return QString(QChar(codeUnit));
}

const QString protocolEmpty = QStringLiteral("Protocol field is empty");
const QString hostEmpty = QStringLiteral("Host field is empty");

// Marks a row whose text must fail with an unpaired-surrogate message.
const QString surrogateFailure = QStringLiteral("<unpaired surrogate>");

// Marks a row whose text, as an engine's address, gives what it gives as an address.
const QString same = QStringLiteral("<same>");

} // namespace

class TestUrlEncode final : public QObject
{
    Q_OBJECT

private slots:
    void encodesJoinedText_data();
    void encodesJoinedText();
    void queryBehindAPrefixReachesTheEngineAsTyped_data();
    void queryBehindAPrefixReachesTheEngineAsTyped();
    void oddTextsGiveAnAddressOrAClearFailure_data();
    void oddTextsGiveAnAddressOrAClearFailure();
    void escapeRulesTreatEachCharacter_data();
    void escapeRulesTreatEachCharacter();
    void escapeRulesCopyOnlyTheListedAsciiCharacters_data();
    void escapeRulesCopyOnlyTheListedAsciiCharacters();
    void escapeRulesFailOnUnpairedSurrogate_data();
    void escapeRulesFailOnUnpairedSurrogate();
    void searchAddressGivesAnAddressOrNothing_data();
    void searchAddressGivesAnAddressOrNothing();
    void normalizePathTurnsBackslashesInThePathOnly_data();
    void normalizePathTurnsBackslashesInThePathOnly();

private:
    static void addEncodeColumns();
    static void checkEncode();
    static void checkEncode(const QString &prefix, const QString &query, const QString &address,
                            const QString &failure);
};

// Columns: the joined text, either the address or the failure message ("" for none), and
// what the text gives as an engine's address with an empty query: `same`, or the address
// or failure message it gives there.
void TestUrlEncode::addEncodeColumns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("asEngine");
}

// A joined text alone follows the address rules whether it all stands in the prefix or
// all in the query behind an empty prefix: only a query behind a prefix is data. An
// engine's address keeps its own user part and bookmark, which an address typed loses.
void TestUrlEncode::checkEncode()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(QString, failure);
    QFETCH(QString, asEngine);

    checkEncode(QString(), text, address, failure);
    if (QTest::currentTestFailed())
        return;
    if (asEngine == same)
        checkEncode(text, QString(), address, failure);
    else if (asEngine == protocolEmpty || asEngine == hostEmpty || asEngine == surrogateFailure)
        checkEncode(text, QString(), QString(), asEngine);
    else
        checkEncode(text, QString(), asEngine, QString());
}

void TestUrlEncode::checkEncode(const QString &prefix, const QString &query, const QString &address,
                                const QString &failure)
{
    QString result;
    QString message;
    try {
        result = URLEncode(prefix, query);
    } catch (const EncodeError &error) {
        message = QString::fromUtf8(error.what());
    }
    if (failure == surrogateFailure) {
        QVERIFY2(message.contains(QLatin1String("unpaired surrogate")), qPrintable(message));
        QVERIFY(result.isNull());
        return;
    }
    QCOMPARE(message, failure);
    QCOMPARE(result, address);
}

void TestUrlEncode::encodesJoinedText_data()
{
    addEncodeColumns();
    const QString fail;

    // Joined texts with their exact outputs.
    QTest::newRow("space in params") << u"http://example.com/search?q=a b&c"_qs
                                     << u"http://example.com/search?q=a%20b&c"_qs << fail << same;
    QTest::newRow("two-byte letter")
        << u"http://example.com/search?q=naïve"_qs << u"http://example.com/search?q=na%C3%AFve"_qs
        << fail << same;
    QTest::newRow("hash in params")
        << u"http://example.com/search?q=x#y"_qs << u"http://example.com/search?q=x%23y"_qs << fail
        << u"http://example.com/search?q=x#y"_qs;
    QTest::newRow("percent in params") << u"http://example.com/search?q=50%"_qs
                                       << u"http://example.com/search?q=50%25"_qs << fail << same;
    QTest::newRow("no protocol") << u"hello world"_qs << QString() << protocolEmpty << same;
    QTest::newRow("query is an address")
        << u"https://example.com/a b"_qs << u"https://example.com/a%20b"_qs << fail << same;
    QTest::newRow("space in path") << u"https://example.com/a b/c?x=1"_qs
                                   << u"https://example.com/a%20b/c?x=1"_qs << fail << same;
    QTest::newRow("plus in params") << u"http://example.com/search?q=c++"_qs
                                    << u"http://example.com/search?q=c++"_qs << fail << same;
    QTest::newRow("reserved in params")
        << u"http://example.com/search?q=a+b=c?d/e:f@g"_qs
        << u"http://example.com/search?q=a+b=c?d/e:f@g"_qs << fail << same;
    QTest::newRow("three-byte sign") << u"http://example.com/search?q=€"_qs
                                     << u"http://example.com/search?q=%E2%82%AC"_qs << fail << same;
    QTest::newRow("surrogate pair")
        << u"http://example.com/search?q=\U0001F600"_qs
        << u"http://example.com/search?q=%F0%9F%98%80"_qs << fail << same;
    QTest::newRow("escape escaped again")
        << u"http://example.com/search?q=a%20b"_qs << u"http://example.com/search?q=a%2520b"_qs
        << fail << same;
    QTest::newRow("backslash in params")
        << u"http://example.com/search?q=C:\\temp"_qs << u"http://example.com/search?q=C:%5Ctemp"_qs
        << fail << same;
    QTest::newRow("backslash in path") << u"https://example.com/wiki/C:\\x\\y"_qs
                                       << u"https://example.com/wiki/C:/x/y"_qs << fail << same;
    QTest::newRow("space in path and params")
        << u"https://example.com/wiki/a b?c d"_qs << u"https://example.com/wiki/a%20b?c%20d"_qs
        << fail << same;
    QTest::newRow("plus in document")
        << u"https://example.com/wiki/naive + x"_qs
        << u"https://example.com/wiki/naive%20%2B%20x"_qs << fail << same;
    QTest::newRow("bookmark dropped")
        << u"https://example.com/wiki/x#y"_qs << u"https://example.com/wiki/x"_qs << fail
        << u"https://example.com/wiki/x#y"_qs;
    QTest::newRow("query after hash lost")
        << u"https://example.com/#q=x"_qs << u"https://example.com/"_qs << fail
        << u"https://example.com/#q=x"_qs;
    QTest::newRow("params without path")
        << u"http://example.com?q=x"_qs << u"http://example.com/?q=x"_qs << fail << same;
    QTest::newRow("empty params dropped")
        << u"http://example.com/search?"_qs << u"http://example.com/search"_qs << fail << same;
    QTest::newRow("empty query") << u"http://example.com/search?q="_qs
                                 << u"http://example.com/search?q="_qs << fail << same;
    QTest::newRow("http port 80 dropped")
        << u"http://example.com:80/s?q=x"_qs << u"http://example.com/s?q=x"_qs << fail << same;
    QTest::newRow("https 443, case kept")
        << u"HTTPS://Example.COM:443/s?q=x"_qs << u"HTTPS://Example.COM/s?q=x"_qs << fail << same;
    QTest::newRow("https port 80 kept")
        << u"https://example.com:80/s?q=x"_qs << u"https://example.com:80/s?q=x"_qs << fail << same;
    QTest::newRow("http port 8080 kept") << u"http://example.com:8080/s?q=x"_qs
                                         << u"http://example.com:8080/s?q=x"_qs << fail << same;
    QTest::newRow("no host") << u"http:///x"_qs << QString() << hostEmpty << same;

    // Failures.
    QTest::newRow("empty text") << QString() << QString() << protocolEmpty << same;
    QTest::newRow("protocol at start")
        << u"://example.com/"_qs << QString() << protocolEmpty << same;
    QTest::newRow("only user info") << u"http://user@/x"_qs << QString() << hostEmpty << same;
    QTest::newRow("only port") << u"http://:8080?q=x"_qs << QString() << hostEmpty << same;
    QTest::newRow("nothing after protocol") << u"http://"_qs << QString() << hostEmpty << same;
    QTest::newRow("lone high in params") << u"http://example.com/search?q=a"_qs + unit(0xD83D)
                                         << QString() << surrogateFailure << same;
    QTest::newRow("lone low in params")
        << u"http://example.com/search?q="_qs + unit(0xDE00) + u"b"_qs << QString()
        << surrogateFailure << same;
    QTest::newRow("lone surrogate in path") << u"http://example.com/"_qs + unit(0xD800) + u"/x"_qs
                                            << QString() << surrogateFailure << same;
    QTest::newRow("lone surrogate in document")
        << u"http://example.com/a/"_qs + unit(0xDFFF) << QString() << surrogateFailure << same;
    // Escaping comes before the check of the host.
    QTest::newRow("surrogate before empty host")
        << u"http:///"_qs + unit(0xD800) << QString() << surrogateFailure << same;

    // User information, bookmark and the parts that pass unchanged.
    QTest::newRow("user info dropped")
        << u"http://user:secret@example.com/s?q=x"_qs << u"http://example.com/s?q=x"_qs << fail
        << u"http://user:secret@example.com/s?q=x"_qs;
    QTest::newRow("user info ends at first at")
        << u"http://a@b@example.com/"_qs << u"http://b@example.com/"_qs << fail
        << u"http://a@b@example.com/"_qs;
    QTest::newRow("surrogate in user info vanishes")
        << u"http://"_qs + unit(0xD800) + u"@example.com/"_qs << u"http://example.com/"_qs << fail
        << u"http://"_qs + unit(0xD800) + u"@example.com/"_qs;
    QTest::newRow("surrogate in bookmark vanishes")
        << u"http://example.com/x#"_qs + unit(0xDC00) << u"http://example.com/x"_qs << fail
        << surrogateFailure;
    QTest::newRow("protocol, host, port unchanged")
        << u"Ht tp://ex ämple%.com:8 0/"_qs << u"Ht tp://ex ämple%.com:8 0/"_qs << fail << same;
    QTest::newRow("surrogate in host unchanged")
        << u"http://a"_qs + unit(0xD800) + u"/"_qs << u"http://a"_qs + unit(0xD800) + u"/"_qs
        << fail << same;
    QTest::newRow("hash in path before last slash")
        << u"http://example.com/a/b#c/d#e"_qs << u"http://example.com/a/b%23c/d"_qs << fail
        << u"http://example.com/a/b#c/d%23e"_qs;
    QTest::newRow("empty path segments kept")
        << u"http://example.com//a//b"_qs << u"http://example.com//a//b"_qs << fail << same;

    // Default ports: the protocol ignores letter case, the port is compared exactly.
    QTest::newRow("ftp 21 dropped")
        << u"FtP://example.com:21/f"_qs << u"FtP://example.com/f"_qs << fail << same;
    QTest::newRow("https 443 dropped")
        << u"https://example.com:443"_qs << u"https://example.com/"_qs << fail << same;
    QTest::newRow("http 443 kept")
        << u"http://example.com:443/"_qs << u"http://example.com:443/"_qs << fail << same;
    QTest::newRow("port 080 kept")
        << u"http://example.com:080/"_qs << u"http://example.com:080/"_qs << fail << same;
    QTest::newRow("port with colon kept")
        << u"http://example.com:80:1/"_qs << u"http://example.com:80:1/"_qs << fail << same;
    QTest::newRow("empty port dropped")
        << u"http://example.com:/"_qs << u"http://example.com/"_qs << fail << same;
    QTest::newRow("non-ASCII protocol keeps port")
        << u"httpſ://example.com:443/"_qs << u"httpſ://example.com:443/"_qs << fail << same;

    // Control characters and the bounds of the two rules.
    QTest::newRow("tab in query") << u"http://example.com/s?q=a\tb"_qs
                                  << u"http://example.com/s?q=a%09b"_qs << fail << same;
    QTest::newRow("no-break space") << u"http://example.com/s?q=a\u00A0b"_qs
                                    << u"http://example.com/s?q=a%C2%A0b"_qs << fail << same;
    QTest::newRow("U+007F copied")
        << u"http://example.com/"_qs + unit(0x7F) + u"/"_qs + unit(0x7F) + u"?q="_qs + unit(0x7F)
        << u"http://example.com/"_qs + unit(0x7F) + u"/"_qs + unit(0x7F) + u"?q="_qs + unit(0x7F)
        << fail << same;
    QTest::newRow("U+0080 copied in params only")
        << u"http://example.com/"_qs + unit(0x80) + u"/"_qs + unit(0x80) + u"?q="_qs + unit(0x80)
        << u"http://example.com/%C2%80/%C2%80?q="_qs + unit(0x80) << fail << same;
    QTest::newRow("U+0081 escaped everywhere")
        << u"http://example.com/"_qs + unit(0x81) + u"/"_qs + unit(0x81) + u"?q="_qs + unit(0x81)
        << u"http://example.com/%C2%81/%C2%81?q=%C2%81"_qs << fail << same;

    // A host in square brackets keeps its brackets, and its port is read after them.
    QTest::newRow("bracketed host with port")
        << u"http://[::1]:8080/x"_qs << u"http://[::1]:8080/x"_qs << fail << same;
    QTest::newRow("bracketed host alone")
        << u"http://[::1]/x?q=a b"_qs << u"http://[::1]/x?q=a%20b"_qs << fail << same;
    QTest::newRow("bracketed host default port")
        << u"https://user@[fe80::1]:443/"_qs << u"https://[fe80::1]/"_qs << fail
        << u"https://user@[fe80::1]/"_qs;
    QTest::newRow("port after text behind bracket")
        << u"http://[::1]junk:81/x"_qs << u"http://[::1]:81/x"_qs << fail << same;
    QTest::newRow("unclosed bracket") << u"http://[::1/x"_qs << u"http://[::1/x"_qs << fail << same;
    QTest::newRow("empty brackets") << u"http://[]:80/x"_qs << QString() << hostEmpty << same;
}

void TestUrlEncode::encodesJoinedText()
{
    checkEncode();
}

// The characters that would read as structure where the query lands are escaped; the
// prefix is read as an address, and every other character of the query is escaped as in
// a joined text.
void TestUrlEncode::queryBehindAPrefixReachesTheEngineAsTyped_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("failure");
    const QString params = u"https://example.com/search?q="_qs;
    const QString path = u"https://example.com/wiki/"_qs;
    const QString fail;

    // The query in the parameters: "+", "&" and "=" are escaped, "?", "/", ":" and "@" pass.
    QTest::newRow("plus, ampersand and hash in params")
        << params << u"c++ & c#"_qs << params + u"c%2B%2B%20%26%20c%23"_qs << fail;
    QTest::newRow("reserved in params")
        << params << u"a+b=c?d/e:f@g"_qs << params + u"a%2Bb%3Dc?d/e:f@g"_qs << fail;
    QTest::newRow("space and ampersand in params")
        << u"http://example.com/search?q="_qs << u"a b&c"_qs
        << u"http://example.com/search?q=a%20b%26c"_qs << fail;
    QTest::newRow("prefix keeps its ampersand and equals sign")
        << u"https://example.com/find?x=1&q="_qs << u"a=b"_qs
        << u"https://example.com/find?x=1&q=a%3Db"_qs << fail;
    QTest::newRow("escape in params escaped again")
        << params << u"50% a%20b"_qs << params + u"50%25%20a%2520b"_qs << fail;
    QTest::newRow("backslash in params")
        << params << u"C:\\temp"_qs << params + u"C:%5Ctemp"_qs << fail;
    QTest::newRow("empty query") << params << QString() << params << fail;

    // The query in the path: "?" and "#" are escaped; "+" is escaped by the path rule.
    QTest::newRow("hash, plus and question mark in path")
        << path << u"C# 1+1?"_qs << path + u"C%23%201%2B1%3F"_qs << fail;
    QTest::newRow("question mark starts no parameters")
        << path << u"a b?c d"_qs << path + u"a%20b%3Fc%20d"_qs << fail;
    QTest::newRow("hash starts no bookmark") << path << u"x#y"_qs << path + u"x%23y"_qs << fail;
    QTest::newRow("ampersand and equals sign pass in path")
        << path << u"a&b=c"_qs << path + u"a&b=c"_qs << fail;
    QTest::newRow("backslashes of the query stay in the path")
        << path << u"C:\\x?\\y"_qs << path + u"C:%5Cx%3F%5Cy"_qs << fail;
    QTest::newRow("backslashes of the prefix turn into slashes")
        << u"https://example.com\\wiki\\"_qs << u"a\\b"_qs << u"https://example.com/wiki/a%5Cb"_qs
        << fail;
    QTest::newRow("query landing in the host")
        << u"https://"_qs << u"example.com?x#y"_qs << u"https://example.com%3Fx%23y/"_qs << fail;

    // The engine's address is kept as written: its user part, its own bookmark (where
    // its page reads the query), without the white space at its ends.
    QTest::newRow("white space around the prefix")
        << u" \t"_qs + params + u"  "_qs << u"cats"_qs << params + u"cats"_qs << fail;
    QTest::newRow("bookmark of the prefix takes the query")
        << u"https://www.deepl.com/translator#en/de/"_qs << u"a b&c=d+e#f"_qs
        << u"https://www.deepl.com/translator#en/de/a%20b%26c%3Dd%2Be%23f"_qs << fail;
    QTest::newRow("bookmark after parameters")
        << u"https://example.com/app?lang=en#q="_qs << u"C:\\x"_qs
        << u"https://example.com/app?lang=en#q=C:%5Cx"_qs << fail;
    QTest::newRow("user part of the prefix kept")
        << u"https://user:key@example.com/search?q="_qs << u"x@y"_qs
        << u"https://user:key@example.com/search?q=x@y"_qs << fail;
    QTest::newRow("user part of the query dropped")
        << u"https://"_qs << u"user@example.com/x"_qs << u"https://example.com/x"_qs << fail;

    // An empty prefix: the query is an address, read by the address rules alone.
    QTest::newRow("empty prefix") << QString() << u"https://example.com/a b?c+d=e#f"_qs
                                  << u"https://example.com/a%20b?c+d=e%23f"_qs << fail;
    QTest::newRow("empty prefix, bookmark dropped")
        << QString() << u"https://example.com/wiki/x#y"_qs << u"https://example.com/wiki/x"_qs
        << fail;

    // Failures.
    QTest::newRow("prefix without protocol")
        << u"http-less text"_qs << u"cats"_qs << QString() << protocolEmpty;
    QTest::newRow("empty host") << u"https://?q="_qs << u"cats"_qs << QString() << hostEmpty;
    QTest::newRow("unpaired surrogate in query")
        << params << u"a"_qs + unit(0xD800) << QString() << surrogateFailure;
}

void TestUrlEncode::queryBehindAPrefixReachesTheEngineAsTyped()
{
    QFETCH(QString, prefix);
    QFETCH(QString, query);
    QFETCH(QString, address);
    QFETCH(QString, failure);

    checkEncode(prefix, query, address, failure);
}

void TestUrlEncode::oddTextsGiveAnAddressOrAClearFailure_data()
{
    addEncodeColumns();
    const QString fail;

    QTest::newRow("separator only") << u"://"_qs << QString() << protocolEmpty << same;
    QTest::newRow("colon only") << u":"_qs << QString() << protocolEmpty << same;
    QTest::newRow("open bracket only") << u"["_qs << QString() << protocolEmpty << same;
    QTest::newRow("backslashes after colon")
        << u"http:\\\\example.com"_qs << QString() << protocolEmpty << same;
    QTest::newRow("open bracket as host") << u"a://["_qs << u"a://[/"_qs << fail << same;
    QTest::newRow("brackets reversed") << u"a://]x["_qs << u"a://]x[/"_qs << fail << same;
    QTest::newRow("at sign only") << u"http://@"_qs << QString() << hostEmpty << same;
    QTest::newRow("port only") << u"http://:80"_qs << QString() << hostEmpty << same;
    QTest::newRow("question mark only") << u"a://?"_qs << QString() << hostEmpty << same;
    QTest::newRow("hash as host") << u"a://#"_qs << u"a://#/"_qs << fail << hostEmpty;
    QTest::newRow("separator twice") << u"a://b://c"_qs << u"a://b//c"_qs << fail << same;
    QTest::newRow("NUL characters")
        << u"a"_qs + unit(0) + u"://b"_qs + unit(0) + u"/"_qs + unit(0) + u"?"_qs + unit(0)
        << u"a"_qs + unit(0) + u"://b"_qs + unit(0) + u"/%00?%00"_qs << fail << same;

    const QString longQuery = u"a b\\ü"_qs.repeated(100'000);
    QTest::newRow("very long text")
        << u"http://example.com/"_qs + longQuery + u"?"_qs + longQuery
        << u"http://example.com/"_qs + u"a%20b/%C3%BC"_qs.repeated(100'000) + u"?"_qs +
               u"a%20b%5C%C3%BC"_qs.repeated(100'000)
        << fail << same;
    QTest::newRow("very long failing text") << u"http://example.com/?"_qs + longQuery + unit(0xD800)
                                            << QString() << surrogateFailure << same;
}

void TestUrlEncode::oddTextsGiveAnAddressOrAClearFailure()
{
    checkEncode();
}

void TestUrlEncode::escapeRulesTreatEachCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("params");

    QTest::newRow("empty") << QString() << QString() << QString();
    QTest::newRow("NUL") << unit(0) << u"%00"_qs << u"%00"_qs;
    QTest::newRow("space") << u" "_qs << u"%20"_qs << u"%20"_qs;
    QTest::newRow("escape set of both")
        << u"\"#%*<>[\\]^`{|}"_qs << u"%22%23%25%2A%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"_qs
        << u"%22%23%25%2A%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"_qs;
    QTest::newRow("plus") << u"+"_qs << u"%2B"_qs << u"+"_qs;
    QTest::newRow("U+007F") << unit(0x7F) << unit(0x7F) << unit(0x7F);
    QTest::newRow("U+0080") << unit(0x80) << u"%C2%80"_qs << unit(0x80);
    QTest::newRow("U+0081") << unit(0x81) << u"%C2%81"_qs << u"%C2%81"_qs;
    QTest::newRow("last two-byte") << u"\u07FF"_qs << u"%DF%BF"_qs << u"%DF%BF"_qs;
    QTest::newRow("first three-byte") << u"\u0800"_qs << u"%E0%A0%80"_qs << u"%E0%A0%80"_qs;
    QTest::newRow("last BMP") << unit(0xFFFF) << u"%EF%BF%BF"_qs << u"%EF%BF%BF"_qs;
    QTest::newRow("last code point")
        << u"\U0010FFFF"_qs << u"%F4%8F%BF%BF"_qs << u"%F4%8F%BF%BF"_qs;
    QTest::newRow("mixed") << u"a+b c/ï"_qs << u"a%2Bb%20c/%C3%AF"_qs << u"a+b%20c/%C3%AF"_qs;
}

void TestUrlEncode::escapeRulesTreatEachCharacter()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(QString, params);

    QCOMPARE(PathEncode(text), path);
    QCOMPARE(ParamsEncode(text), params);
}

// Every code unit up to U+007F, checked against the list of characters that pass
// unchanged, so that a character missing from or added to the escape sets shows up.
void TestUrlEncode::escapeRulesCopyOnlyTheListedAsciiCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("copiedInPath");
    QTest::addColumn<bool>("copiedInParams");

    const QString copiedByBoth = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                 u"0123456789!$&'(),-./:;=?@_~\x7F"_qs;
    for (char16_t c = 0; c <= 0x7F; ++c) {
        const bool copied = copiedByBoth.contains(QChar(c));
        QTest::addRow("U+%04X", unsigned(c)) << unit(c) << copied << (copied || c == u'+');
    }
}

void TestUrlEncode::escapeRulesCopyOnlyTheListedAsciiCharacters()
{
    QFETCH(QString, text);
    QFETCH(bool, copiedInPath);
    QFETCH(bool, copiedInParams);

    const QString escaped =
        QStringLiteral("%%1").arg(text[0].unicode(), 2, 16, QChar(u'0')).toUpper();
    QCOMPARE(PathEncode(text), copiedInPath ? text : escaped);
    QCOMPARE(ParamsEncode(text), copiedInParams ? text : escaped);
}

void TestUrlEncode::escapeRulesFailOnUnpairedSurrogate_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("high at end") << u"ab"_qs + unit(0xD83D);
    QTest::newRow("high before letter") << unit(0xDBFF) + u"a"_qs;
    QTest::newRow("high before high") << unit(0xD800) + unit(0xD800) + unit(0xDC00);
    QTest::newRow("low alone") << unit(0xDC00);
    QTest::newRow("pair reversed") << unit(0xDE00) + unit(0xD83D);
    QTest::newRow("after a good pair") << u"\U0001F600"_qs + unit(0xDFFF);
}

void TestUrlEncode::escapeRulesFailOnUnpairedSurrogate()
{
    QFETCH(QString, text);

    QVERIFY_THROWS_EXCEPTION(EncodeError, PathEncode(text));
    QVERIFY_THROWS_EXCEPTION(EncodeError, ParamsEncode(text));
}

// What a search opens never throws: "none" is a search that opens nothing.
void TestUrlEncode::searchAddressGivesAnAddressOrNothing_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("address");
    const QString params = u"https://example.com/search?q="_qs;
    const QString none = u"none"_qs;

    QTest::newRow("a search") << params << u"a b"_qs << params + u"a%20b"_qs;
    QTest::newRow("empty query") << params << QString() << params;
    QTest::newRow("spaces only, an empty query") << params << u"   "_qs << params;
    QTest::newRow("tab and ideographic space only") << params << u"\t\u3000"_qs << params;
    QTest::newRow("spaces around words kept") << params << u" a "_qs << params + u"%20a%20"_qs;
    QTest::newRow("lone high surrogate")
        << params << u"a"_qs + unit(0xD800) + u"b"_qs << params + u"a%EF%BF%BDb"_qs;
    QTest::newRow("lone low surrogate at the end")
        << params << u"\U0001F600"_qs + unit(0xDC00) << params + u"%F0%9F%98%80%EF%BF%BD"_qs;
    QTest::newRow("no engine") << QString() << u"cats"_qs << none;
    QTest::newRow("blank engine") << u"  "_qs << u"cats"_qs << none;
    QTest::newRow("no engine, blank query") << QString() << u"  "_qs << none;
    QTest::newRow("no engine, a web address")
        << QString() << u" https://example.com/a b "_qs << u"https://example.com/a%20b"_qs;
    QTest::newRow("no engine, upper-case scheme")
        << QString() << u"HTTP://example.com/"_qs << u"HTTP://example.com/"_qs;
    QTest::newRow("no engine, a file") << QString() << u"file:///etc/passwd"_qs << none;
    QTest::newRow("no engine, another scheme") << u" "_qs << u"smb://www.example.com/"_qs << none;
    QTest::newRow("engine without protocol") << u"http-less"_qs << u"cats"_qs << none;
    QTest::newRow("engine with a lone surrogate")
        << u"https://example.com/"_qs + unit(0xD800) + u"/?q="_qs << u"cats"_qs << none;
}

void TestUrlEncode::searchAddressGivesAnAddressOrNothing()
{
    QFETCH(QString, prefix);
    QFETCH(QString, query);
    QFETCH(QString, address);

    QCOMPARE(searchAddress(prefix, query).value_or(u"none"_qs), address);
}

void TestUrlEncode::normalizePathTurnsBackslashesInThePathOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no colon: from the start") << u"\\a\\b"_qs << u"/a/b"_qs;
    QTest::newRow("after protocol slashes") << u"http://h\\a\\b"_qs << u"http://h/a/b"_qs;
    QTest::newRow("protocol backslashes kept") << u"http:\\\\h\\a"_qs << u"http:\\\\h/a"_qs;
    QTest::newRow("mixed protocol slashes kept") << u"http:/\\h\\a"_qs << u"http:/\\h/a"_qs;
    QTest::newRow("one slash after colon") << u"c:\\x\\y"_qs << u"c:/x/y"_qs;
    QTest::newRow("one char after colon") << u"a:\\"_qs << u"a:/"_qs;
    QTest::newRow("before colon kept") << u"a\\b:c\\d"_qs << u"a\\b:c/d"_qs;
    QTest::newRow("stops at question mark")
        << u"http://h\\a?b\\c#d\\e"_qs << u"http://h/a?b\\c#d\\e"_qs;
    QTest::newRow("stops at hash") << u"http://h\\a#b\\c?d\\e"_qs << u"http://h/a#b\\c?d\\e"_qs;
    QTest::newRow("question mark before colon") << u"a?b:c\\d"_qs << u"a?b:c/d"_qs;
}

void TestUrlEncode::normalizePathTurnsBackslashesInThePathOnly()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);

    QCOMPARE(NormalizePath(text), normalized);
}

QTEST_APPLESS_MAIN(TestUrlEncode)
#include "tst_urlencode.moc"
