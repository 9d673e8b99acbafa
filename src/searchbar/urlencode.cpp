// SPDX-License-Identifier: GPL-3.0-or-later
#include "searchbar/urlencode.h"

namespace Tarvolin {

namespace {

// Where the query begins in the joined text, and which of its characters are data
// although the address syntax would read them as structure. Without a query (an
// empty prefix: the query is itself an address) nothing is data.
class QueryData
{
public:
    QueryData() = default;
    QueryData(const QChar *start, QStringView characters)
        : m_start(start)
        , m_characters(characters)
    {}

    bool isData(const QChar *c) const { return inQuery(c) && m_characters.contains(*c); }
    bool inQuery(const QChar *c) const { return m_start && c >= m_start; }
    // Whether a query stands behind a prefix of its own.
    bool behindPrefix() const { return m_start != nullptr; }

private:
    const QChar *m_start = nullptr;
    QStringView m_characters;
};

// When the query lands in the parameters these would split it into further
// parameters ("&", "="), or read as a space ("+"); in the path, "?" would start the
// parameters and "#" the bookmark.
constexpr QStringView DataInParams = u"+&=";
constexpr QStringView DataInPath = u"?#";

// The pieces of a web address that reach the output, as slices of the joined text.
// User information and bookmark are split off and never kept.
struct AddressParts
{
    QStringView protocol;
    // Kept only when the engine's own address holds it, with its "@".
    QStringView userInfo;
    QStringView host;
    bool bracketedHost = false;
    QStringView port;
    // The path after its leading "/", up to and including its last "/".
    QStringView path;
    QStringView document;
    QStringView params;
};

// Escaped by both rules; the path rule adds "+".
constexpr QStringView EscapedByBothRules = u"\"#%*<>[\\]^`{|}";

bool isSlash(QChar c)
{
    return c == u'/' || c == u'\\';
}

bool isUnescaped(QChar c, char16_t upperBound, bool escapePlus)
{
    const char16_t unit = c.unicode();
    if (unit < 0x21 || unit > upperBound)
        return false;
    if (escapePlus && unit == u'+')
        return false;
    return !EscapedByBothRules.contains(c);
}

void appendPercentByte(QString &out, unsigned char value)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    out += u'%';
    out += QLatin1Char(hexDigits[value >> 4]);
    out += QLatin1Char(hexDigits[value & 0x0F]);
}

void appendPercentBytes(QString &out, QStringView character)
{
    for (const char byte : character.toUtf8())
        appendPercentByte(out, static_cast<unsigned char>(byte));
}

[[noreturn]] void throwUnpairedSurrogate(QChar unit)
{
    const QString code = QString::number(unit.unicode(), 16).toUpper();
    throw EncodeError(QStringLiteral("Cannot convert the text to UTF-8: unpaired surrogate U+%1")
                          .arg(code)
                          .toStdString());
}

// The one escaping routine behind both rules, which differ only in the upper bound of the
// copied range and in the plus sign. Data characters of the query are escaped as well.
QString escapeText(QStringView text, char16_t upperBound, bool escapePlus,
                   const QueryData &data = {})
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isUnescaped(c, upperBound, escapePlus) && !data.isData(text.data() + i)) {
            out += c;
            continue;
        }
        qsizetype length = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            length = 2;
        else if (c.isSurrogate())
            throwUnpairedSurrogate(c);
        appendPercentBytes(out, text.sliced(i, length));
        i += length - 1;
    }
    return out;
}

// Protocol, host and port are written as split; only data characters of the query
// that landed there are escaped.
QString escapeDataOnly(QStringView text, const QueryData &data)
{
    QString out;
    out.reserve(text.size());
    for (const QChar &c : text) {
        if (data.isData(&c))
            appendPercentByte(out, static_cast<unsigned char>(c.unicode()));
        else
            out += c;
    }
    return out;
}

// The first "?" or "#" in text that is structure, not data of the query; -1 if none.
qsizetype indexOfStructure(QStringView text, QChar mark, const QueryData &data)
{
    for (qsizetype i = text.indexOf(mark); i >= 0; i = text.indexOf(mark, i + 1)) {
        if (!data.isData(text.data() + i))
            return i;
    }
    return -1;
}

// Host and port of an authority whose user information is already gone. A host in square
// brackets (an IPv6 literal) may hold colons, so its port is read after the "]".
void splitAuthority(QStringView authority, AddressParts &parts)
{
    const qsizetype open = authority.indexOf(u'[');
    const qsizetype close = authority.indexOf(u']');
    if (open >= 0 && close > open) {
        parts.host = authority.sliced(open + 1, close - open - 1);
        parts.bracketedHost = true;
        const qsizetype colon = authority.indexOf(u':', close);
        if (colon >= 0)
            parts.port = authority.sliced(colon + 1);
        return;
    }
    const qsizetype colon = authority.indexOf(u':');
    if (colon < 0) {
        parts.host = authority;
        return;
    }
    parts.host = authority.first(colon);
    parts.port = authority.sliced(colon + 1);
}

// Takes apart a text that holds "://".
AddressParts splitAddress(QStringView text, const QueryData &data)
{
    AddressParts parts;
    const qsizetype protocolEnd = text.indexOf(u"://");
    parts.protocol = text.first(protocolEnd);
    QStringView rest = text.sliced(protocolEnd + 3);

    if (const qsizetype question = indexOfStructure(rest, u'?', data); question >= 0) {
        parts.params = rest.sliced(question + 1);
        rest = rest.first(question);
    }

    QStringView authority = rest;
    rest = {};
    if (const qsizetype slash = authority.indexOf(u'/'); slash >= 0) {
        rest = authority.sliced(slash + 1);
        authority = authority.first(slash);
    }
    if (const qsizetype at = authority.indexOf(u'@'); at >= 0) {
        // The engine's own user part is kept; one made of the query, or of a typed
        // address, is not.
        if (data.behindPrefix() && !data.inQuery(authority.data() + at))
            parts.userInfo = authority.first(at + 1);
        authority = authority.sliced(at + 1);
    }
    splitAuthority(authority, parts);

    if (const qsizetype lastSlash = rest.lastIndexOf(u'/'); lastSlash >= 0) {
        parts.path = rest.first(lastSlash + 1);
        rest = rest.sliced(lastSlash + 1);
    }
    // The bookmark from the "#" on is dropped.
    const qsizetype hash = indexOfStructure(rest, u'#', data);
    parts.document = hash < 0 ? rest : rest.first(hash);
    return parts;
}

// Letter case is compared for ASCII letters only: protocol names are ASCII, and a
// Unicode fold would take, for example, "httpſ" for "https".
bool equalsIgnoringAsciiCase(QStringView text, QStringView lowerCaseName)
{
    if (text.size() != lowerCaseName.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t unit = text[i].unicode();
        if (unit >= u'A' && unit <= u'Z')
            unit += u'a' - u'A';
        if (unit != lowerCaseName[i].unicode())
            return false;
    }
    return true;
}

bool isDefaultPort(QStringView protocol, QStringView port)
{
    return (equalsIgnoringAsciiCase(protocol, u"http") && port == u"80") ||
           (equalsIgnoringAsciiCase(protocol, u"https") && port == u"443") ||
           (equalsIgnoringAsciiCase(protocol, u"ftp") && port == u"21");
}

// Turns backslashes into slashes in place, from after the protocol's ":" up to the
// first "?" or "#" that is structure. The query's own backslashes are data: they stay.
void normalizePath(QString &text, const QueryData &data)
{
    // 0 when there is no colon: then the whole text is scanned.
    qsizetype start = text.indexOf(u':') + 1;
    if (start > 0 && start + 1 < text.size() && isSlash(text[start]) && isSlash(text[start + 1]))
        start += 2;
    QChar *chars = text.data();
    for (qsizetype i = start; i < text.size(); ++i) {
        if ((chars[i] == u'?' || chars[i] == u'#') && !data.isData(&chars[i]))
            break;
        if (chars[i] == u'\\' && !data.inQuery(&chars[i]))
            chars[i] = u'/';
    }
}

} // namespace

QString NormalizePath(const QString &text)
{
    QString result = text;
    normalizePath(result, {});
    return result;
}

QString PathEncode(QStringView text)
{
    return escapeText(text, 0x7F, true);
}

QString ParamsEncode(QStringView text)
{
    return escapeText(text, 0x80, false);
}

namespace {

// Encodes an engine's address that holds no bookmark of its own, joined with the query.
QString encodeJoined(const QString &prefix, const QString &query)
{
    QString joined = prefix + query;
    // Detach before taking addresses: the query's data characters are found by where
    // they stand in this text.
    QChar *chars = joined.data();
    const QueryData data =
        prefix.isEmpty()
            ? QueryData()
            : QueryData(chars + prefix.size(), prefix.contains(u'?') ? DataInParams : DataInPath);
    normalizePath(joined, data);
    if (!joined.contains(u"://"))
        throw EncodeError("Protocol field is empty");

    const AddressParts parts = splitAddress(joined, data);
    const QString path = u'/' + escapeText(parts.path, 0x7F, true, data) +
                         escapeText(parts.document, 0x7F, true, data);
    const QString params = escapeText(parts.params, 0x80, false, data);

    if (parts.protocol.isEmpty())
        throw EncodeError("Protocol field is empty");
    if (parts.host.isEmpty())
        throw EncodeError("Host field is empty");

    QString address = escapeDataOnly(parts.protocol, data) + QStringLiteral("://");
    address += parts.userInfo;
    const QString host = escapeDataOnly(parts.host, data);
    address += parts.bracketedHost ? u'[' + host + u']' : host;
    if (!parts.port.isEmpty() && !isDefaultPort(parts.protocol, parts.port))
        address += u':' + escapeDataOnly(parts.port, data);
    address += path;
    if (!params.isEmpty())
        address += u'?' + params;
    return address;
}

} // namespace

QString URLEncode(const QString &prefix, const QString &query)
{
    const QString engine = prefix.trimmed();
    // An engine's own bookmark ("…/translator#en/de/") is where its page reads the query:
    // it stays, and the query goes into it as data.
    const qsizetype separator = engine.indexOf(u"://");
    const qsizetype bookmark = separator < 0 ? -1 : engine.indexOf(u'#', separator + 3);
    if (bookmark < 0)
        return encodeJoined(engine, query);
    const QString address = encodeJoined(engine.first(bookmark), QString());
    const QueryData data(query.data(), DataInParams);
    return address + u'#' + escapeText(QStringView(engine).sliced(bookmark + 1), 0x80, false) +
           escapeText(query, 0x80, false, data);
}

bool isBlankQuery(QStringView query)
{
    return query.trimmed().isEmpty();
}

namespace {

QString withUnpairedSurrogatesReplaced(const QString &text)
{
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result[i].isHighSurrogate() && i + 1 < result.size() && result[i + 1].isLowSurrogate())
            ++i;
        else if (result[i].isSurrogate())
            result[i] = QChar::ReplacementCharacter;
    }
    return result;
}

bool isWebAddress(QStringView address)
{
    return address.startsWith(u"http://", Qt::CaseInsensitive) ||
           address.startsWith(u"https://", Qt::CaseInsensitive);
}

} // namespace

std::optional<QString> searchAddress(const QString &prefix, const QString &query)
{
    const QString searched =
        isBlankQuery(query) ? QString() : withUnpairedSurrogatesReplaced(query);
    const bool queryIsAddress = prefix.trimmed().isEmpty();
    try {
        if (queryIsAddress) {
            const QString address = URLEncode(QString(), searched.trimmed());
            if (!isWebAddress(address))
                return std::nullopt;
            return address;
        }
        return URLEncode(prefix, searched);
    } catch (const EncodeError &) {
        return std::nullopt;
    }
}

} // namespace Tarvolin
