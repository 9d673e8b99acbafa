// SPDX-License-Identifier: GPL-3.0-or-later
#include "searchbar/addressdetection.h"

#include <QList>

namespace Tarvolin {
namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A decimal number from 0 to max, written without a leading zero: a browser reads
// "010" as octal 8, so such a text would open another host than the one typed.
bool isDecimalUpTo(QStringView text, int max)
{
    if (text.isEmpty() || text.size() > 5 || (text.size() > 1 && text.front() == u'0'))
        return false;
    int value = 0;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= max;
}

bool isIpv4Address(QStringView text)
{
    qsizetype numbers = 0;
    for (const QStringView number : text.split(u'.')) {
        if (++numbers > 4 || !isDecimalUpTo(number, 255))
            return false;
    }
    return numbers == 4;
}

// The groups of one side of an IPv6 address's "::", added to groups; an IPv4 address
// at its end counts as the two groups it stands for.
bool countIpv6Groups(QStringView side, bool mayEndInIpv4, int &groups)
{
    if (side.isEmpty())
        return true;
    const QList<QStringView> parts = side.split(u':');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView part = parts.at(i);
        if (mayEndInIpv4 && i == parts.size() - 1 && part.contains(u'.')) {
            if (!isIpv4Address(part))
                return false;
            groups += 2;
            continue;
        }
        if (part.isEmpty() || part.size() > 4)
            return false;
        for (const QChar c : part) {
            if (!isHexDigit(c))
                return false;
        }
        ++groups;
    }
    return true;
}

// An IPv6 address in its text form, without a zone.
bool isIpv6Address(QStringView text)
{
    constexpr int Groups = 8;
    const qsizetype gap = text.indexOf(u"::");
    int groups = 0;
    if (gap < 0)
        return countIpv6Groups(text, true, groups) && groups == Groups;
    const QStringView after = text.sliced(gap + 2);
    if (after.contains(u"::"))
        return false;
    // "::" stands for one or more groups of zeros.
    return countIpv6Groups(text.first(gap), false, groups) &&
           countIpv6Groups(after, true, groups) && groups < Groups;
}

// The whole text is localhost, an IPv4 address or a bracketed IPv6 address, with an
// optional port and an optional path; nothing around it, no space anywhere.
bool isLocalOrNumericAddress(QStringView text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return false;
    }
    qsizetype hostEnd = 0;
    if (text.startsWith(u'[')) {
        hostEnd = text.indexOf(u']');
        if (hostEnd < 0 || !isIpv6Address(text.sliced(1, hostEnd - 1)))
            return false;
        ++hostEnd;
    } else {
        while (hostEnd < text.size() && text.at(hostEnd) != u':' && text.at(hostEnd) != u'/')
            ++hostEnd;
        const QStringView host = text.first(hostEnd);
        if (host.compare(u"localhost", Qt::CaseInsensitive) != 0 && !isIpv4Address(host))
            return false;
    }
    QStringView rest = text.sliced(hostEnd);
    if (rest.startsWith(u':')) {
        qsizetype portEnd = rest.indexOf(u'/');
        if (portEnd < 0)
            portEnd = rest.size();
        const QStringView port = rest.sliced(1, portEnd - 1);
        if (!isDecimalUpTo(port, 65535) || port == u"0")
            return false;
        rest = rest.sliced(portEnd);
    }
    return rest.isEmpty() || rest.startsWith(u'/');
}

// The host as a browser reads it: compatibility forms folded (full-width letters and
// dots), and the ideographic full stops that a browser takes for dots.
QString browserHost(QStringView text)
{
    qsizetype end = 0;
    while (end < text.size() && !QStringView(u"/\\?#:").contains(text.at(end)))
        ++end;
    QString host = text.first(end).toString().normalized(QString::NormalizationForm_KC);
    host.replace(u'\u3002', u'.');
    return host;
}

// The labels of a host that can be one: no white space, no "@", no empty label (one
// closing dot allowed); nothing otherwise.
std::optional<QList<QStringView>> hostLabels(QStringView host)
{
    if (host.contains(u'@'))
        return std::nullopt;
    for (const QChar c : host) {
        if (c.isSpace())
            return std::nullopt;
    }
    if (host.endsWith(u'.'))
        host.chop(1);
    QList<QStringView> labels = host.split(u'.');
    for (const QStringView label : std::as_const(labels)) {
        if (label.isEmpty())
            return std::nullopt;
    }
    return labels;
}

bool hasListedEnding(QStringView lastLabel)
{
    for (const char16_t *ending : TopLevelDomains) {
        if (lastLabel.compare(QStringView(ending).sliced(1), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> typedAddressTarget(const QString &query)
{
    const QString text = query.trimmed();
    if (text.startsWith(u"http://", Qt::CaseInsensitive) ||
        text.startsWith(u"https://", Qt::CaseInsensitive))
        return text;
    if (isLocalOrNumericAddress(text))
        return QStringLiteral("http://") + text;
    const QString host = browserHost(text);
    const std::optional<QList<QStringView>> labels = hostLabels(host);
    if (!labels || labels->size() < 2)
        return std::nullopt;
    if (host.startsWith(u"www.", Qt::CaseInsensitive))
        return text;
    if (!hasListedEnding(labels->last()))
        return std::nullopt;
    // "www." goes only before a domain of its own ("example.org"): before a host below
    // one ("en.wikipedia.org") it would name a different host.
    if (labels->size() >= HostLabelsKeptAsTyped)
        return QStringLiteral("http://") + text;
    return QStringLiteral("http://www.") + text;
}

QString desktopOpenTarget(const QString &target)
{
    if (target.startsWith(u"www.", Qt::CaseInsensitive))
        return QStringLiteral("http://") + target;
    return target;
}

} // namespace Tarvolin
