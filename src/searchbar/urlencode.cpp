#include "searchbar/urlencode.h"

namespace Tarvolin {

namespace {

// The pieces of a web address that reach the output. User information and bookmark
// are split off and never kept.
struct AddressParts
{
    QString protocol;
    QString host;
    bool bracketedHost = false;
    QString port;
    QString path;
    QString document;
    QString params;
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

void appendPercentBytes(QString &out, QStringView character)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    for (const char byte : character.toUtf8()) {
        const auto value = static_cast<unsigned char>(byte);
        out += u'%';
        out += QLatin1Char(hexDigits[value >> 4]);
        out += QLatin1Char(hexDigits[value & 0x0F]);
    }
}

[[noreturn]] void throwUnpairedSurrogate(QChar unit)
{
    const QString code = QString::number(unit.unicode(), 16).toUpper();
    throw EncodeError(QStringLiteral("Cannot convert the text to UTF-8: unpaired surrogate U+%1")
                          .arg(code)
                          .toStdString());
}

// The one escaping routine behind both rules, which differ only in the upper bound of the
// copied range and in the plus sign.
QString escapeText(QStringView text, char16_t upperBound, bool escapePlus)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isUnescaped(c, upperBound, escapePlus)) {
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

// Host and port of an authority whose user information is already gone. A host in square
// brackets (an IPv6 literal) may hold colons, so its port is read after the "]".
void splitAuthority(QStringView authority, AddressParts &parts)
{
    const qsizetype open = authority.indexOf(u'[');
    const qsizetype close = authority.indexOf(u']');
    if (open >= 0 && close > open) {
        parts.host = authority.sliced(open + 1, close - open - 1).toString();
        parts.bracketedHost = true;
        const qsizetype colon = authority.indexOf(u':', close);
        if (colon >= 0)
            parts.port = authority.sliced(colon + 1).toString();
        return;
    }
    const qsizetype colon = authority.indexOf(u':');
    if (colon < 0) {
        parts.host = authority.toString();
        return;
    }
    parts.host = authority.first(colon).toString();
    parts.port = authority.sliced(colon + 1).toString();
}

// Takes apart a text that holds "://".
AddressParts splitAddress(QStringView text)
{
    AddressParts parts;
    const qsizetype protocolEnd = text.indexOf(u"://");
    parts.protocol = text.first(protocolEnd).toString();
    QStringView rest = text.sliced(protocolEnd + 3);

    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        parts.params = rest.sliced(question + 1).toString();
        rest = rest.first(question);
    }

    QStringView authority = rest;
    rest = {};
    if (const qsizetype slash = authority.indexOf(u'/'); slash >= 0) {
        rest = authority.sliced(slash + 1);
        authority = authority.first(slash);
    }
    if (const qsizetype at = authority.indexOf(u'@'); at >= 0)
        authority = authority.sliced(at + 1);
    splitAuthority(authority, parts);

    parts.path = QStringLiteral("/");
    if (const qsizetype lastSlash = rest.lastIndexOf(u'/'); lastSlash >= 0) {
        parts.path += rest.first(lastSlash + 1);
        rest = rest.sliced(lastSlash + 1);
    }
    // The bookmark from the "#" on is dropped.
    const qsizetype hash = rest.indexOf(u'#');
    parts.document = (hash < 0 ? rest : rest.first(hash)).toString();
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

} // namespace

QString NormalizePath(const QString &text)
{
    QString result = text;
    // 0 when there is no colon: then the whole text is scanned.
    qsizetype start = result.indexOf(u':') + 1;
    if (start > 0 && start + 1 < result.size() && isSlash(result[start]) &&
        isSlash(result[start + 1]))
        start += 2;
    for (qsizetype i = start; i < result.size(); ++i) {
        if (result[i] == u'?' || result[i] == u'#')
            break;
        if (result[i] == u'\\')
            result[i] = u'/';
    }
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

QString URLEncode(const QString &text)
{
    const QString normalized = NormalizePath(text);
    if (!normalized.contains(u"://"))
        throw EncodeError("Protocol field is empty");

    const AddressParts parts = splitAddress(normalized);
    const QString path = PathEncode(parts.path) + PathEncode(parts.document);
    const QString params = ParamsEncode(parts.params);

    if (parts.protocol.isEmpty())
        throw EncodeError("Protocol field is empty");
    if (parts.host.isEmpty())
        throw EncodeError("Host field is empty");

    QString address = parts.protocol + QStringLiteral("://");
    address += parts.bracketedHost ? u'[' + parts.host + u']' : parts.host;
    if (!parts.port.isEmpty() && !isDefaultPort(parts.protocol, parts.port))
        address += u':' + parts.port;
    address += path;
    if (!params.isEmpty())
        address += u'?' + params;
    return address;
}

} // namespace Tarvolin
