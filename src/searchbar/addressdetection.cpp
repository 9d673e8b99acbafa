#include "searchbar/addressdetection.h"

#include "textfiles/textmatch.h"

namespace Tarvolin {

std::optional<QString> typedAddressTarget(const QString &query)
{
    if (ContainsText(query, u"http://") || ContainsText(query, u"https://") ||
        ContainsText(query, u"www."))
        return query;
    for (const char16_t *ending : TopLevelDomains) {
        if (ContainsText(query, QStringView(ending)))
            return QStringLiteral("http://www.") + query;
    }
    return std::nullopt;
}

QString desktopOpenTarget(const QString &target)
{
    if (target.startsWith(u"www.", Qt::CaseInsensitive))
        return QStringLiteral("http://") + target;
    return target;
}

} // namespace Tarvolin
