#pragma once

#include <QString>

#include <array>
#include <optional>

namespace Tarvolin {

// Endings that make a typed text an address, tested in this order.
inline constexpr std::array<const char16_t *, 21> TopLevelDomains = {
    u".com", u".org", u".net", u".de", u".uk", u".cn", u".ru", u".nl", u".eu", u".info", u".jp",
    u".br",  u".pl",  u".in",  u".fr", u".it", u".au", u".ua", u".ro", u".kr", u".be"};

// A text with an ending whose host part (up to the first "/", ":" or space) has at
// least this many labels names its host in full: "http://" alone goes before it.
inline constexpr qsizetype HostLabelsKeptAsTyped = 3;

// The go button's target when the query looks like a typed address, in this order:
// - the text as typed when it contains "http://", "https://" or "www.";
// - "http://" and the text when the whole text is localhost, an IPv4 address or a
//   bracketed IPv6 address, each with an optional ":port" and an optional path
//   ("localhost:8080", "192.168.1.1/admin", "[::1]:631"), with no space anywhere;
// - when the text contains one of the endings, "http://www." and the text, or only
//   "http://" and the text when its host part has three labels or more
//   ("en.wikipedia.org/wiki/Cat");
// nothing otherwise. Letter case is ignored in every test.
std::optional<QString> typedAddressTarget(const QString &query);

// What is handed to xdg-open for a target. xdg-open takes a text without a scheme
// for a file path, so an address typed as "www...." gets "http://" in front.
QString desktopOpenTarget(const QString &target);

} // namespace Tarvolin
