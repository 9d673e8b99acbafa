// Typed-address detection and containment on any text. ContainsText is a plain search in
// the upper-cased texts; a query with a scheme or "www." is its own target; a whole text
// that is a local or numeric address goes behind "http://" and parses as an address of
// such a host; else a query with a listed ending goes behind "http://www.", or behind
// "http://" alone when its host part has three labels or more; what reaches the desktop
// never starts with a bare "www.".
#include "fuzz/fuzzsupport.h"
#include "searchbar/addressdetection.h"
#include "textfiles/textmatch.h"

#include <QUrl>

using namespace Tarvolin;

namespace {

bool referenceContains(const QString &text, const QString &part)
{
    if (text.isEmpty() || part.isEmpty())
        return false;
    return simpleUpper(text).contains(simpleUpper(part));
}

bool containsAny(const QString &query, std::initializer_list<QString> parts)
{
    for (const QString &part : parts) {
        if (referenceContains(query, part))
            return true;
    }
    return false;
}

bool containsEnding(const QString &query)
{
    for (const char16_t *ending : TopLevelDomains) {
        if (referenceContains(query, QString::fromUtf16(ending)))
            return true;
    }
    return false;
}

// Labels of the text up to its first "/", ":" or white space, empty ones not counted.
qsizetype hostLabels(const QString &query)
{
    qsizetype end = 0;
    while (end < query.size() && query[end] != u'/' && query[end] != u':' && !query[end].isSpace())
        ++end;
    return query.first(end).split(u'.', Qt::SkipEmptyParts).size();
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

    const std::optional<QString> target = typedAddressTarget(query);
    const QString hostOnly = QStringLiteral("http://") + query;
    const bool fullHost = containsEnding(query) && hostLabels(query) >= 3;
    if (containsAny(query, {QStringLiteral("http://"), QStringLiteral("https://"),
                            QStringLiteral("www.")})) {
        FUZZ_EXPECT_EQ(target, std::optional<QString>(query));
    } else if (target == hostOnly && !fullHost) {
        // A local or numeric address, whole: it names its host, with a port and a path
        // at most.
        FUZZ_EXPECT(!hasSpace(query));
        const QUrl url(hostOnly);
        FUZZ_EXPECT(url.isValid());
        FUZZ_EXPECT(isLocalOrNumericHost(url.host()));
        FUZZ_EXPECT(url.userInfo().isEmpty());
        FUZZ_EXPECT(url.path().isEmpty() || url.path().startsWith(u'/'));
    } else if (containsEnding(query)) {
        FUZZ_EXPECT_EQ(target, std::optional<QString>((fullHost ? QStringLiteral("http://")
                                                                : QStringLiteral("http://www.")) +
                                                      query));
    } else {
        FUZZ_EXPECT_EQ(target, std::optional<QString>());
    }

    if (target) {
        const QString opened = desktopOpenTarget(*target);
        FUZZ_EXPECT(!opened.startsWith(u"www.", Qt::CaseInsensitive));
        FUZZ_EXPECT(opened.endsWith(query));
    }
    return 0;
}
