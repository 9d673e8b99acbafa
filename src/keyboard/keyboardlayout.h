// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace Tarvolin {

// An XKB layout of the running keymap, as named in its layout list ("us", "de").
struct KeyboardLayout
{
    QString layout;
    QString variant;
};

// Asks the desktop for the layout of the active keyboard group; nothing when it
// cannot be found.
using ActiveKeyboardLayoutQuery = std::function<std::optional<KeyboardLayout>()>;

// The two-letter tag of the active layout's language, upper-cased ("EN", "DE"),
// or two spaces on any failure, the query's own included. Never longer than two
// characters.
QString KeyboardLayoutTag(const ActiveKeyboardLayoutQuery &activeLayout);

// The tag for one XKB layout: the first ISO 639 language the layout registry lists
// for it (registryLanguageCode), as its two-letter code (or the first two letters of
// the three-letter code when there is none), upper-cased. A variant that lists no
// language, or that the registry does not know, takes its base layout's. Two spaces
// when the layout is unknown or empty. Each layout is looked up once per process, at
// its first call, and the answer kept; call it from the user-interface thread only.
QString layoutLanguageTag(const KeyboardLayout &layout);

// The layout of keyboard group `group` (from 0) in the running keymap's names, as the
// X server publishes them in the root window property _XKB_RULES_NAMES: rules, model,
// layout, variant and options, each ended by a NUL byte, the layout and variant fields
// being comma-separated lists with one entry per group. A layout entry may carry its
// variant in parentheses ("us(intl)"), used when the variant list has none for the group.
// Nothing when the group has no layout there or the property is malformed.
std::optional<KeyboardLayout> layoutFromRulesNames(const QByteArray &rulesNames, int group);

} // namespace Tarvolin
