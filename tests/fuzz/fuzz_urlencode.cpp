// SPDX-License-Identifier: GPL-3.0-or-later
// The web address encoder on any joined text, given as a query behind an empty prefix,
// which the encoder reads as an address of its own. After the host, an address holds
// only printable ASCII (and the two characters the rules copy as they are: U+007F, and
// U+0080 in the parameters), every "%" starts an escape of two upper-case hexadecimal
// digits, only characters the rules escape are escaped, and undoing the escapes gives
// back the UTF-8 of the path, the document and the parameters; the escaped parts are what
// the two rules give applied the plain way. It fails only as documented. Behind an engine
// prefix, the same text is a query that reaches the engine exactly as typed.
#include "fuzz/fuzzsupport.h"
#include "searchbar/urlencode.h"

#include <QStringView>

using namespace Tarvolin;

namespace {

constexpr QStringView escapedByBothRules = u"\"#%*<>[\\]^`{|}";

enum class Rule { Path, Params };

bool ruleCopies(char16_t unit, Rule rule)
{
    const char16_t upperBound = rule == Rule::Path ? 0x7F : 0x80;
    if (unit < 0x21 || unit > upperBound)
        return false;
    if (rule == Rule::Path && unit == u'+')
        return false;
    return !escapedByBothRules.contains(QChar(unit));
}

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1; // lower-case digits are not what the encoder writes
}

// The bytes an escaped part stands for; breaks the run on anything the rule would not write.
QByteArray undoEscapes(QStringView encoded, Rule rule)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded[i];
        if (c != u'%') {
            FUZZ_EXPECT(ruleCopies(c.unicode(), rule));
            bytes += QString(c).toUtf8();
            continue;
        }
        FUZZ_EXPECT(i + 2 < encoded.size());
        const int high = hexValue(encoded[i + 1]);
        const int low = hexValue(encoded[i + 2]);
        FUZZ_EXPECT(high >= 0 && low >= 0);
        const auto byte = static_cast<char16_t>(high * 16 + low);
        // An ASCII byte is escaped only where the rule does not copy it.
        FUZZ_EXPECT(byte >= 0x80 || !ruleCopies(byte, rule));
        bytes += static_cast<char>(byte);
        i += 2;
    }
    return bytes;
}

// The rule applied the plain way: each character copied, or its UTF-8 bytes as "%XX";
// the characters of extra are escaped too.
QString referenceEscape(QStringView text, Rule rule, QStringView extra = {})
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (ruleCopies(text[i].unicode(), rule) && !extra.contains(text[i])) {
            out += text[i];
            continue;
        }
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        for (const char byte : text.sliced(i, length).toUtf8())
            out += u'%' +
                   QString::number(static_cast<uchar>(byte), 16).rightJustified(2, u'0').toUpper();
        i += length - 1;
    }
    return out;
}

// The parts of a joined text that reach the address escaped, taken apart the plain way:
// the parameters after the first "?" behind the protocol, and the path from the first "/"
// of the rest, with the bookmark behind the last "/" cut off at its "#".
struct EscapedParts
{
    QString path;
    QString params;
};

EscapedParts escapedParts(QStringView normalized, qsizetype separator)
{
    EscapedParts parts;
    QStringView rest = normalized.sliced(separator + 3);
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        parts.params = rest.sliced(question + 1).toString();
        rest = rest.first(question);
    }
    const qsizetype slash = rest.indexOf(u'/');
    rest = slash < 0 ? QStringView() : rest.sliced(slash + 1);
    const qsizetype documentStart = rest.lastIndexOf(u'/') + 1;
    QStringView document = rest.sliced(documentStart);
    if (const qsizetype hash = document.indexOf(u'#'); hash >= 0)
        document = document.first(hash);
    parts.path = u'/' + rest.first(documentStart).toString() + document.toString();
    return parts;
}

void checkAddress(const QString &text, const QString &address)
{
    const QString normalized = NormalizePath(text);
    const qsizetype separator = normalized.indexOf(u"://");
    FUZZ_EXPECT(separator > 0);
    // Protocol, host and port are kept as written; the path is always there.
    FUZZ_EXPECT(address.startsWith(normalized.first(separator + 3)));
    const QStringView afterProtocol = QStringView(address).sliced(separator + 3);
    const qsizetype pathStart = afterProtocol.indexOf(u'/');
    FUZZ_EXPECT(pathStart > 0);
    const QStringView afterHost = afterProtocol.sliced(pathStart);
    const qsizetype question = afterHost.indexOf(u'?');
    const QStringView path = question < 0 ? afterHost : afterHost.first(question);
    const QStringView params = question < 0 ? QStringView() : afterHost.sliced(question + 1);
    FUZZ_EXPECT(question < 0 || !params.isEmpty());

    const EscapedParts expected = escapedParts(normalized, separator);
    FUZZ_EXPECT_EQ(undoEscapes(path, Rule::Path), expected.path.toUtf8());
    FUZZ_EXPECT_EQ(undoEscapes(params, Rule::Params), expected.params.toUtf8());
    FUZZ_EXPECT_EQ(path.toString(), referenceEscape(expected.path, Rule::Path));
    FUZZ_EXPECT_EQ(params.toString(), referenceEscape(expected.params, Rule::Params));
}

void checkFailure(const QString &text, const EncodeError &error)
{
    const QString normalized = NormalizePath(text);
    const QString message = QString::fromUtf8(error.what());
    if (message == u"Protocol field is empty")
        FUZZ_EXPECT(normalized.indexOf(u"://") <= 0);
    else if (message == u"Host field is empty")
        FUZZ_EXPECT(normalized.indexOf(u"://") > 0);
    else
        FUZZ_EXPECT(message.startsWith(u"Cannot convert the text to UTF-8") &&
                    Fuzz::hasUnpairedSurrogate(text));
}

// Each rule alone: reversible, and failing exactly on an unpaired surrogate.
void checkRule(const QString &text, Rule rule)
{
    try {
        const QString encoded = rule == Rule::Path ? PathEncode(text) : ParamsEncode(text);
        FUZZ_EXPECT(!Fuzz::hasUnpairedSurrogate(text));
        FUZZ_EXPECT_EQ(undoEscapes(encoded, rule), text.toUtf8());
        FUZZ_EXPECT_EQ(encoded, referenceEscape(text, rule));
    } catch (const EncodeError &) {
        FUZZ_EXPECT(Fuzz::hasUnpairedSurrogate(text));
    }
}

// The bytes an address part stands for: each escape undone, every other character taken
// as its UTF-8.
QByteArray undoAllEscapes(QStringView encoded)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != u'%') {
            bytes += QString(encoded[i]).toUtf8();
            continue;
        }
        FUZZ_EXPECT(i + 2 < encoded.size());
        const int high = hexValue(encoded[i + 1]);
        const int low = hexValue(encoded[i + 2]);
        FUZZ_EXPECT(high >= 0 && low >= 0);
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

// The text as a query behind an engine prefix reaches the engine as typed: the address is
// the prefix and then the query's UTF-8, backslashes included, and none of the characters
// that would read as structure there is left raw. A prefix with a bookmark of its own
// keeps it, and the query goes into it as into the parameters.
void checkQueryBehindPrefix(const QString &query)
{
    struct Engine
    {
        QStringView prefix;
        QStringView structure;
    };
    for (const Engine engine : {Engine{u"https://example.com/search?q=", u"+&="},
                                Engine{u"https://example.com/wiki/", u"?#"},
                                Engine{u"https://example.com/app#q=", u"+&="}}) {
        QString address;
        try {
            address = URLEncode(engine.prefix.toString(), query);
        } catch (const EncodeError &) {
            FUZZ_EXPECT(Fuzz::hasUnpairedSurrogate(query));
            continue;
        }
        FUZZ_EXPECT(!Fuzz::hasUnpairedSurrogate(query));
        FUZZ_EXPECT(address.startsWith(engine.prefix));
        const QStringView encodedQuery = QStringView(address).sliced(engine.prefix.size());
        for (const QChar c : encodedQuery)
            FUZZ_EXPECT(!engine.structure.contains(c));
        const bool inParams = engine.prefix.contains(u'?') || engine.prefix.contains(u'#');
        FUZZ_EXPECT_EQ(undoAllEscapes(encodedQuery), query.toUtf8());
        FUZZ_EXPECT_EQ(
            encodedQuery.toString(),
            referenceEscape(query, inParams ? Rule::Params : Rule::Path, engine.structure));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = Fuzz::textFromBytes(data, size);

    const QString normalized = NormalizePath(text);
    FUZZ_EXPECT_EQ(normalized.size(), text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        FUZZ_EXPECT(normalized[i] == text[i] || (text[i] == u'\\' && normalized[i] == u'/'));

    try {
        checkAddress(text, URLEncode(QString(), text));
    } catch (const EncodeError &error) {
        checkFailure(text, error);
    }

    checkQueryBehindPrefix(text);
    checkRule(text, Rule::Path);
    checkRule(text, Rule::Params);
    return 0;
}
