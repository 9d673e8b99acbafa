// Typed-address detection and containment on any text. ContainsText is a plain search in
// the upper-cased texts; a query is taken for an address exactly when it contains a scheme,
// "www." or a listed ending, and the go button's target is then the query or the query
// behind "http://www."; what reaches the desktop never starts with a bare "www.".
#include "fuzz/fuzzsupport.h"
#include "searchbar/addressdetection.h"
#include "textfiles/textmatch.h"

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
    if (containsAny(
            query, {QStringLiteral("http://"), QStringLiteral("https://"), QStringLiteral("www.")}))
        FUZZ_EXPECT_EQ(target, std::optional<QString>(query));
    else if (containsEnding(query))
        FUZZ_EXPECT_EQ(target, std::optional<QString>(QStringLiteral("http://www.") + query));
    else
        FUZZ_EXPECT_EQ(target, std::optional<QString>());

    if (target) {
        const QString opened = desktopOpenTarget(*target);
        FUZZ_EXPECT(!opened.startsWith(u"www.", Qt::CaseInsensitive));
        FUZZ_EXPECT(opened.endsWith(query));
    }
    return 0;
}
