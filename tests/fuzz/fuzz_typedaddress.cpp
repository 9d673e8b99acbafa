// SPDX-License-Identifier: GPL-3.0-or-later
// Typed-address detection and containment on any text. ContainsText is a plain search in
// the upper-cased texts. The text without the white space at its ends is what counts: one
// that begins with "http://" or "https://" is its own target; a whole local or numeric
// address goes behind "http://" and parses as an address of such a host; else the host,
// the text up to its first "/", "\", "?", "#" or ":" read with compatibility forms and
// ideographic full stops folded, decides: without white space, "@" or an empty label, a
// host that begins with "www." is its own target, and one whose last label is a listed
// ending goes behind "http://www.", or "http://" alone from three labels on. Whatever
// reaches the desktop is a web address, without a user part unless the text began with
// its scheme, and ends with the text.
#include "fuzz/fuzzsupport.h"
#include "searchbar/addressdetection.h"
#include "textfiles/textmatch.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Tarvolin;

namespace {

bool referenceContains(const QString &text, const QString &part)
{
    if (text.isEmpty() || part.isEmpty())
        return false;
    return simpleUpper(text).contains(simpleUpper(part));
}

bool hasSpace(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

// localhost, four decimal numbers, or an IPv6 address (which holds a colon).
bool isLocalOrNumericHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0 || host.contains(u':'))
        return true;
    const QStringList numbers = host.split(u'.');
    if (numbers.size() != 4)
        return false;
    for (const QString &number : numbers) {
        bool ok = false;
        if (number.isEmpty() || number.toInt(&ok) > 255 || !ok)
            return false;
    }
    return true;
}

// The labels of the text's host as a browser reads it, or nothing when it is no host.
std::optional<QStringList> referenceHostLabels(const QString &text)
{
    static const QRegularExpression hostEnd(QStringLiteral("[/\\\\?#:]"));
    const qsizetype end = text.indexOf(hostEnd);
    QString host = (end < 0 ? text : text.left(end)).normalized(QString::NormalizationForm_KC);
    host.replace(QChar(0x3002), u'.');
    if (hasSpace(host) || host.contains(u'@'))
        return std::nullopt;
    if (host.endsWith(u'.'))
        host.chop(1);
    const QStringList labels = host.split(u'.');
    if (labels.contains(QString()))
        return std::nullopt;
    return labels;
}

bool isListedEnding(const QString &label)
{
    for (const char16_t *ending : TopLevelDomains) {
        if (QString::fromUtf16(ending).compare(u'.' + label, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool startsWithWebScheme(const QString &text)
{
    return text.startsWith(u"http://", Qt::CaseInsensitive) ||
           text.startsWith(u"https://", Qt::CaseInsensitive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Up to the first LF the query, after it a part to look for.
    const QString input = Fuzz::textFromBytes(data, size);
    const qsizetype split = input.indexOf(u'\n');
    const QString query = split < 0 ? input : input.first(split);
    const QString part = split < 0 ? QString() : input.sliced(split + 1);

    FUZZ_EXPECT_EQ(simpleUpper(query).size(), query.size());
    FUZZ_EXPECT_EQ(ContainsText(query, part), referenceContains(query, part));
    FUZZ_EXPECT_EQ(containsUpper(simpleUpper(query), simpleUpper(part)),
                   referenceContains(query, part));

    const QString text = query.trimmed();
    const std::optional<QString> target = typedAddressTarget(query);
    const QString hostOnly = QStringLiteral("http://") + text;
    const std::optional<QStringList> labels = referenceHostLabels(text);
    if (startsWithWebScheme(text)) {
        FUZZ_EXPECT_EQ(target, std::optional<QString>(text));
    } else if (target == hostOnly &&
               !(labels && labels->size() >= 3 && isListedEnding(labels->last()))) {
        // A local or numeric address, whole: it names its host, with a port and a path
        // at most.
        FUZZ_EXPECT(!hasSpace(text));
        const QUrl url(hostOnly);
        FUZZ_EXPECT(url.isValid());
        FUZZ_EXPECT(isLocalOrNumericHost(url.host()));
        FUZZ_EXPECT(url.userInfo().isEmpty());
        FUZZ_EXPECT(url.path().isEmpty() || url.path().startsWith(u'/'));
    } else if (labels && labels->size() >= 2 && text.startsWith(u"www.", Qt::CaseInsensitive)) {
        FUZZ_EXPECT_EQ(target, std::optional<QString>(text));
    } else if (labels && labels->size() >= 2 && isListedEnding(labels->last())) {
        FUZZ_EXPECT_EQ(
            target, std::optional<QString>((labels->size() >= 3 ? QStringLiteral("http://")
                                                                : QStringLiteral("http://www.")) +
                                           text));
    } else {
        FUZZ_EXPECT_EQ(target, std::optional<QString>());
    }

    if (target) {
        const QString opened = desktopOpenTarget(*target);
        FUZZ_EXPECT(startsWithWebScheme(opened));
        FUZZ_EXPECT(opened.endsWith(text));
        // The host opened is the one typed: no user part moves it elsewhere.
        if (!startsWithWebScheme(text)) {
            FUZZ_EXPECT(labels.has_value() || isLocalOrNumericHost(QUrl(opened).host()));
            const QUrl url(opened);
            FUZZ_EXPECT(!url.isValid() || url.userInfo().isEmpty());
        }
    }
    return 0;
}
