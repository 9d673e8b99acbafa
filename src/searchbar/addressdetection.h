#pragma once

#include <QString>

#include <array>
#include <optional>

namespace Tarvolin {

// Endings that make a typed text an address, tested in this order.
inline constexpr std::array<const char16_t *, 21> TopLevelDomains = {
    u".com", u".org", u".net", u".de", u".uk", u".cn", u".ru", u".nl", u".eu", u".info", u".jp",
    u".br",  u".pl",  u".in",  u".fr", u".it", u".au", u".ua", u".ro", u".kr", u".be"};

// The go button's target when the query looks like a typed address: the text as
// typed when it contains "http://", "https://" or "www.", else "http://www." and
// the text when it contains one of the endings; nothing otherwise. Letter case is
// ignored in every test.
std::optional<QString> typedAddressTarget(const QString &query);

// What is handed to xdg-open for a target. xdg-open takes a text without a scheme
// for a file path, so an address typed as "www...." gets "http://" in front.
QString desktopOpenTarget(const QString &target);

} // namespace Tarvolin
