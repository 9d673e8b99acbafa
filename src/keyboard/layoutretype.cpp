// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard/layoutretype.h"

#include <QHash>
#include <QList>

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace Tarvolin {
namespace {

// Rewrites text as if the same keys had been struck in another group of an XKB keymap, and keeps
// that keymap in a shared handle. Re-typing goes through keyCharacter() twice: first to build a
// table from each character of the source layout to its key and level, then to ask what that key
// gives at the same level in the target layout. Both steps thus treat dead keys and control
// characters alike. The handle stores the active group as it was given and brings it into range
// when it is read.
struct KeymapDeleter
{
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};

// A compiled keymap holds its own reference to the context, so fromNames() can let go of its
// context on return while the keymap lives on.
struct ContextDeleter
{
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};

// The spacing forms of the accents that dead keys put on the next letter, as a dead
// key followed by Space types them. Dead keys not listed type nothing of their own.
char32_t deadKeySpacingCharacter(xkb_keysym_t keysym)
{
    switch (keysym) {
    case XKB_KEY_dead_grave:
        return U'`';
    case XKB_KEY_dead_acute:
        return U'\u00B4';
    case XKB_KEY_dead_circumflex:
        return U'^';
    case XKB_KEY_dead_tilde:
        return U'~';
    case XKB_KEY_dead_macron:
        return U'\u00AF';
    case XKB_KEY_dead_breve:
        return U'\u02D8';
    case XKB_KEY_dead_abovedot:
        return U'\u02D9';
    case XKB_KEY_dead_diaeresis:
        return U'\u00A8';
    case XKB_KEY_dead_abovering:
        return U'\u02DA';
    case XKB_KEY_dead_doubleacute:
        return U'\u02DD';
    case XKB_KEY_dead_caron:
        return U'\u02C7';
    case XKB_KEY_dead_cedilla:
        return U'\u00B8';
    case XKB_KEY_dead_ogonek:
        return U'\u02DB';
    case XKB_KEY_dead_iota:
        return U'\u037A';
    case XKB_KEY_dead_voiced_sound:
        return U'\u309B';
    case XKB_KEY_dead_semivoiced_sound:
        return U'\u309C';
    default:
        return 0;
    }
}

// Covers 0x00-0x1F, DEL and 0x80-0x9F. Space (0x20) and the no-break space (0xA0) lie just outside
// and count as typed characters.
bool isControlCharacter(char32_t character)
{
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

// The one character that a key gives at a level of a layout, or 0 when it gives none
// (no symbol, several symbols, a function such as Shift or BackSpace).
char32_t keyCharacter(xkb_keymap *keymap, xkb_keycode_t keycode, int layout, int level)
{
    // Will point into memory that the keymap owns: it is not freed here and must not outlive the
    // keymap.
    const xkb_keysym_t *keysyms = nullptr;
    const int count =
        xkb_keymap_key_get_syms_by_level(keymap, keycode, static_cast<xkb_layout_index_t>(layout),
                                         static_cast<xkb_level_index_t>(level), &keysyms);
    if (count != 1)
        return 0;
    char32_t character = xkb_keysym_to_utf32(keysyms[0]);
    // Dead keysyms have no code point of their own and arrive here as 0. Mapping them here serves
    // both directions: "^" in the text finds a dead_circumflex key, and such a key in the target
    // layout types "^".
    if (character == 0)
        character = deadKeySpacingCharacter(keysyms[0]);
    // Return and BackSpace do have code points (0x0D, 0x08), so they are sorted out here and not
    // by the test for 0 above.
    if (character > 0x10FFFF || isControlCharacter(character))
        return 0;
    return character;
}

// Where a character is typed. Levels count from 0 as in xkbcommon: 0 is the plain key, 1 is Shift,
// which the header calls levels 1 and 2.
struct KeyLevel
{
    xkb_keycode_t keycode = XKB_KEYCODE_INVALID;
    int level = 0;
};

// Levels below this are typed with nothing or Shift (or Num Lock on the keypad);
// from it on, AltGr is involved.
constexpr int FirstAltGrLevel = 2;

// For each character that layout types, its key and level, by the rule in the header.
QHash<char32_t, KeyLevel> keysOfCharacters(xkb_keymap *keymap, int layout)
{
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap);
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    QHash<char32_t, KeyLevel> keys;
    keys.reserve(256);
    // The first entry for a character stays, so the order of the calls decides which key wins;
    // within one key the lower level does.
    const auto addLevels = [&](xkb_keycode_t keycode, int fromLevel, int toLevel) {
        for (int level = fromLevel; level < toLevel; ++level) {
            const char32_t character = keyCharacter(keymap, keycode, layout, level);
            if (character != 0 && !keys.contains(character))
                keys.insert(character, {keycode, level});
        }
    };
    // A keycode of 0 ends the loop because incrementing the largest keycode value wraps to 0,
    // which would still be <= last.
    for (xkb_keycode_t keycode = first; keycode <= last && keycode != 0; ++keycode) {
        const auto levels = static_cast<int>(xkb_keymap_num_levels_for_key(
            keymap, keycode, static_cast<xkb_layout_index_t>(layout)));
        addLevels(keycode, 0, std::min(levels, FirstAltGrLevel));
    }
    // A second pass is needed so that an AltGr level on a low keycode cannot beat a plain or
    // shifted level on a higher one. If keycode 24 gives "@" at level 2 and keycode 48 gives it at
    // level 1, the first pass has already entered 48. Keys with two levels or fewer add nothing
    // here.
    for (xkb_keycode_t keycode = first; keycode <= last && keycode != 0; ++keycode) {
        const auto levels = static_cast<int>(xkb_keymap_num_levels_for_key(
            keymap, keycode, static_cast<xkb_layout_index_t>(layout)));
        addLevels(keycode, FirstAltGrLevel, levels);
    }
    return keys;
}

} // namespace

LayoutKeymap::LayoutKeymap(xkb_keymap *keymap, int activeLayout)
    : m_keymap(keymap, KeymapDeleter())
    , m_activeLayout(activeLayout)
{
    // A shared_ptr made from a null pointer and a deleter still owns a control block; dropping it
    // leaves the same empty state as the default constructor.
    if (!keymap)
        m_keymap.reset();
}

LayoutKeymap LayoutKeymap::fromNames(const QString &layouts, const QString &variants,
                                     int activeLayout)
{
    // The environment's XKB_DEFAULT_* would change what the names mean.
    const std::unique_ptr<xkb_context, ContextDeleter> context(
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context)
        return {};
    const QByteArray layoutNames = layouts.toUtf8();
    const QByteArray variantNames = variants.toUtf8();
    // Fields left null, here rules, model and options, take xkbcommon's defaults. The names are
    // borrowed pointers, so the two byte arrays must live until the keymap is compiled.
    xkb_rule_names names{};
    names.layout = layoutNames.constData();
    names.variant = variantNames.isEmpty() ? nullptr : variantNames.constData();
    return LayoutKeymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
        activeLayout);
}

LayoutKeymap LayoutKeymap::withActiveLayout(int activeLayout) const
{
    // Copies the shared pointer and not the keymap; the index is not checked here, as
    // activeLayout() fits it into range.
    LayoutKeymap other = *this;
    other.m_activeLayout = activeLayout;
    return other;
}

int LayoutKeymap::layoutCount() const
{
    return m_keymap ? static_cast<int>(xkb_keymap_num_layouts(m_keymap.get())) : 0;
}

int LayoutKeymap::activeLayout() const
{
    // An index past the end wraps: 5 in a keymap of three groups gives 2. A negative one gives 0,
    // since % would keep its sign.
    const int count = layoutCount();
    if (count == 0 || m_activeLayout < 0)
        return 0;
    return m_activeLayout % count;
}

int LayoutKeymap::nextLayout() const
{
    const int count = layoutCount();
    return count == 0 ? 0 : (activeLayout() + 1) % count;
}

QString retypeInLayout(const LayoutKeymap &keymap, int from, int to, QStringView text)
{
    // After this test both indexes are valid groups and the keymap is not null, because a null one
    // has a count of 0 and fails the range check.
    const int count = keymap.layoutCount();
    if (from < 0 || to < 0 || from >= count || to >= count || text.isEmpty())
        return text.toString();
    xkb_keymap *map = keymap.keymap();
    const QHash<char32_t, KeyLevel> keys = keysOfCharacters(map, from);
    // Characters already re-typed, so that a long text asks xkbcommon once per character.
    QHash<char32_t, char32_t> retyped;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        char32_t character = unit.unicode();
        qsizetype units = 1;
        // A high surrogate is joined only with a low one right behind it; otherwise the unit is
        // looked up alone.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(unit, text.at(i + 1));
            units = 2;
        }
        char32_t replacement = character;
        if (const auto known = retyped.constFind(character); known != retyped.cend()) {
            replacement = *known;
        } else {
            // From "us" to "ru", "q" is found on its key at level 0 and becomes "й"; "Q" is on the
            // same key at level 1 and becomes "Й". A result of 0 leaves the character as it was.
            if (const auto key = keys.constFind(character); key != keys.cend()) {
                if (const char32_t typed = keyCharacter(map, key->keycode, to, key->level))
                    replacement = typed;
            }
            // Characters that stay unchanged are remembered too, so they also skip the look-up
            // next time.
            retyped.insert(character, replacement);
        }
        if (replacement == character)
            result.append(text.mid(i, units));
        else if (QChar::requiresSurrogates(replacement))
            result.append(QChar(QChar::highSurrogate(replacement)))
                .append(QChar(QChar::lowSurrogate(replacement)));
        else
            result.append(QChar(replacement));
        // The loop steps on by one itself, so this adds 1 for a surrogate pair and 0 otherwise.
        i += units - 1;
    }
    return result;
}

} // namespace Tarvolin
