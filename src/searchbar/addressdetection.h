// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace Tarvolin {

// Endings that make a typed text an address, tested in this order.
inline constexpr std::array<const char16_t *, 21> TopLevelDomains = {
    u".com", u".org", u".net", u".de", u".uk", u".cn", u".ru", u".nl", u".eu", u".info", u".jp",
    u".br",  u".pl",  u".in",  u".fr", u".it", u".au", u".ua", u".ro", u".kr", u".be"};

// A host with an ending and at least this many labels names itself in full: "http://"
// alone goes before it ("en.wikipedia.org"), where a shorter one gets "http://www.".
inline constexpr qsizetype HostLabelsKeptAsTyped = 3;

// The go button's target when the query is a typed web address, or nothing when it is
// searched. White space at both ends is left out, of the decision and of the target:
// - a text that begins with "http://" or "https://" is its own target;
// - a text that begins with "www." is its own target when its host is one (below);
// - localhost, an IPv4 address or a bracketed IPv6 address, each with an optional
//   ":port" and an optional path ("localhost:8080", "[::1]:631"), as the whole text,
//   goes behind "http://";
// - a text whose host is one and ends in one of TopLevelDomains goes behind
//   "http://www.", or behind "http://" alone when the host has HostLabelsKeptAsTyped
//   labels or more ("en.wikipedia.org/wiki/Cat").
// The host is the text up to its first "/", "\", "?", "#" or ":", read as a browser
// reads it (compatibility forms folded, so full-width and ideographic full stops are
// dots); it is one when it holds no white space and no "@", and none of its labels is
// empty (one closing dot is allowed). Any other scheme, a local path, and a text that
// holds a scheme or "www." further on, are searched: only web addresses are opened.
// Letter case is ignored in every test.
std::optional<QString> typedAddressTarget(const QString &query);

// What is handed to xdg-open for a target. xdg-open takes a text without a scheme
// for a file path, so an address typed as "www...." gets "http://" in front.
QString desktopOpenTarget(const QString &target);

} // namespace Tarvolin
