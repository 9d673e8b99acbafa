// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard/typedkey.h"

#include "keyboard/composefile.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>

namespace Tarvolin {
namespace {

// The X modifier bits as the X server reports them in an event's state.
constexpr quint32 ShiftMask = 1u << 0;
// Used twice: for the modifier flag and, in typedKeyFromKeysym(), for turning the text into a
// control character.
constexpr quint32 ControlMask = 1u << 2;
constexpr quint32 AltMask = 1u << 3;  // Mod1, where every common keymap puts Alt
constexpr quint32 MetaMask = 1u << 6; // Mod4, where every common keymap puts Super

// Pairs an X keysym with the Qt::Key it is reported as; several keysyms may share one key, as both
// Shift keys do.
struct SpecialKey
{
    quint32 keysym;
    int key;
};

// The keys the toolkit names by what they do rather than by a character; keypad keys
// are listed beside the main ones.
constexpr SpecialKey SpecialKeys[] = {
    {XKB_KEY_Return, Qt::Key_Return},
    {XKB_KEY_KP_Enter, Qt::Key_Enter},
    {XKB_KEY_Escape, Qt::Key_Escape},
    {XKB_KEY_BackSpace, Qt::Key_Backspace},
    {XKB_KEY_Tab, Qt::Key_Tab},
    {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab},
    {XKB_KEY_Delete, Qt::Key_Delete},
    {XKB_KEY_KP_Delete, Qt::Key_Delete},
    {XKB_KEY_Insert, Qt::Key_Insert},
    {XKB_KEY_KP_Insert, Qt::Key_Insert},
    {XKB_KEY_Home, Qt::Key_Home},
    {XKB_KEY_KP_Home, Qt::Key_Home},
    {XKB_KEY_End, Qt::Key_End},
    {XKB_KEY_KP_End, Qt::Key_End},
    {XKB_KEY_Left, Qt::Key_Left},
    {XKB_KEY_KP_Left, Qt::Key_Left},
    {XKB_KEY_Right, Qt::Key_Right},
    {XKB_KEY_KP_Right, Qt::Key_Right},
    {XKB_KEY_Up, Qt::Key_Up},
    {XKB_KEY_KP_Up, Qt::Key_Up},
    {XKB_KEY_Down, Qt::Key_Down},
    {XKB_KEY_KP_Down, Qt::Key_Down},
    {XKB_KEY_Page_Up, Qt::Key_PageUp},
    {XKB_KEY_KP_Page_Up, Qt::Key_PageUp},
    {XKB_KEY_Page_Down, Qt::Key_PageDown},
    {XKB_KEY_KP_Page_Down, Qt::Key_PageDown},
    {XKB_KEY_Shift_L, Qt::Key_Shift},
    {XKB_KEY_Shift_R, Qt::Key_Shift},
    {XKB_KEY_Control_L, Qt::Key_Control},
    {XKB_KEY_Control_R, Qt::Key_Control},
    {XKB_KEY_Alt_L, Qt::Key_Alt},
    {XKB_KEY_Alt_R, Qt::Key_Alt},
    {XKB_KEY_Meta_L, Qt::Key_Meta},
    {XKB_KEY_Meta_R, Qt::Key_Meta},
    {XKB_KEY_Super_L, Qt::Key_Super_L},
    {XKB_KEY_Super_R, Qt::Key_Super_R},
    {XKB_KEY_ISO_Level3_Shift, Qt::Key_AltGr},
    {XKB_KEY_Mode_switch, Qt::Key_Mode_switch},
    {XKB_KEY_Caps_Lock, Qt::Key_CapsLock},
    {XKB_KEY_Num_Lock, Qt::Key_NumLock},
    {XKB_KEY_Menu, Qt::Key_Menu},
};

// Returns 0 for a keysym that is not in the table and is no function key; typedKeyFromKeysym()
// takes that as the sign to go by the character.
int specialKey(quint32 keysym)
{
    for (const SpecialKey &special : SpecialKeys) {
        if (special.keysym == keysym)
            return special.key;
    }
    // Both sides number F1 to F35 without gaps, so the distance carries over: XKB_KEY_F5 is 4 past
    // F1 and gives Qt::Key_F5.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F35)
        return Qt::Key_F1 + static_cast<int>(keysym - XKB_KEY_F1);
    return 0;
}

// Goes by the keysym and not the keycode, so KP_1 and KP_End both count as keypad keys while the
// "1" of the main block does not. The range ends right before XKB_KEY_F1.
bool isKeypadKeysym(quint32 keysym)
{
    return keysym >= XKB_KEY_KP_Space && keysym <= XKB_KEY_KP_Equal;
}

// State bits without a mask here, such as Lock, set no flag; they remain readable in
// TypedKey::state.
Qt::KeyboardModifiers modifiersOf(quint32 state, quint32 keysym)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, state & ShiftMask);
    modifiers.setFlag(Qt::ControlModifier, state & ControlMask);
    modifiers.setFlag(Qt::AltModifier, state & AltMask);
    modifiers.setFlag(Qt::MetaModifier, state & MetaMask);
    modifiers.setFlag(Qt::KeypadModifier, isKeypadKeysym(keysym));
    return modifiers;
}

struct ContextFree
{
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};
struct TableFree
{
    void operator()(xkb_compose_table *table) const { xkb_compose_table_unref(table); }
};
struct StateFree
{
    void operator()(xkb_compose_state *state) const { xkb_compose_state_unref(state); }
};
using ComposeTable = std::unique_ptr<xkb_compose_table, TableFree>;

// The locale the toolkit's compose input method reads its table for.
const char *composeLocale()
{
    // LC_ALL overrides LC_CTYPE, which overrides LANG, and a variable set to an empty string
    // counts as unset. The returned pointer may belong to the environment, so it must be used
    // before the environment changes.
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(name);
        if (value && value[0])
            return value;
    }
    return "C";
}

// Feeds the presses in order through one compose state, so a sequence can span several keys. With
// a table that joins dead_acute and "e", the first press leaves the state composing and is
// dropped, and the second comes out as "é" with the keycode and modifiers of "e". A sequence still
// open when the list ends types nothing.
QList<TypedKey> composeThrough(const QList<TypedKey> &keys, xkb_compose_table *table)
{
    if (!table)
        return keys;
    const std::unique_ptr<xkb_compose_state, StateFree> state(
        xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS));
    if (!state)
        return keys;
    QList<TypedKey> composed;
    for (const TypedKey &typed : keys) {
        // Releases are never fed, since they would count as further key strokes. Keysyms the state
        // ignores, such as Shift, must skip the status check below: in the middle of a sequence it
        // would still say composing and the press would be lost.
        if (!typed.pressed ||
            xkb_compose_state_feed(state.get(), typed.keysym) == XKB_COMPOSE_FEED_IGNORED) {
            composed.append(typed);
            continue;
        }
        switch (xkb_compose_state_get_status(state.get())) {
        // The press neither begins nor continues a sequence.
        case XKB_COMPOSE_NOTHING:
            composed.append(typed);
            break;
        case XKB_COMPOSE_COMPOSED: {
            char text[64] = {};
            xkb_compose_state_get_utf8(state.get(), text, sizeof text);
            // Is XKB_KEY_NoSymbol when the sequence defines text without a single keysym; the
            // result then has Qt::Key_unknown but still carries the text.
            const xkb_keysym_t keysym = xkb_compose_state_get_one_sym(state.get());
            TypedKey result = typedKeyFromKeysym(keysym, typed.state, true, typed.keycode);
            // Replaces the text derived from the keysym, so the table's string wins, also where
            // Control would have made a control character of it.
            result.text = QString::fromUtf8(text);
            composed.append(result);
            xkb_compose_state_reset(state.get());
            break;
        }
        case XKB_COMPOSE_COMPOSING:
            break;
        case XKB_COMPOSE_CANCELLED:
            // The cancelling key is dropped with the rest of its sequence; after the reset the
            // next press starts afresh.
            xkb_compose_state_reset(state.get());
            break;
        }
    }
    return composed;
}

QList<TypedKey> composeTypedKeysIn(const QList<TypedKey> &keys, const QByteArray &composeTable,
                                   const char *locale)
{
    const std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context)
        return keys;
    // Null when the table cannot be compiled, in which case composeThrough() hands the keys back
    // as they are. Declared after the context, it is released before it.
    const ComposeTable table(xkb_compose_table_new_from_buffer(
        context.get(), composeTable.constData(), static_cast<std::size_t>(composeTable.size()),
        locale, XKB_COMPOSE_FORMAT_TEXT_V1, XKB_COMPOSE_COMPILE_NO_FLAGS));
    return composeThrough(keys, table.get());
}

} // namespace

// The table is read here as the library would find it, but only from a regular file: the
// library's own search opens a FIFO and waits for it for ever.
QList<TypedKey> composeTypedKeys(const QList<TypedKey> &keys)
{
    const QByteArray table = composeTableText(
        userComposeFiles(qgetenv("XCOMPOSEFILE"), qgetenv("XDG_CONFIG_HOME"), qgetenv("HOME")));
    return composeTypedKeysIn(keys, table, composeLocale());
}

QList<TypedKey> composeTypedKeys(const QList<TypedKey> &keys, const QByteArray &composeTable)
{
    // A fixed locale keeps LC_ALL, LC_CTYPE and LANG from being consulted through composeLocale().
    return composeTypedKeysIn(keys, composeTable, "C");
}

TypedKey typedKeyFromKeysym(quint32 keysym, quint32 state, bool pressed, quint32 keycode)
{
    TypedKey typed;
    typed.pressed = pressed;
    typed.keycode = keycode;
    typed.keysym = keysym;
    typed.state = state;
    typed.modifiers = modifiersOf(state, keysym);
    // Not const, because Control may change it below. The key code is worked out first, from the
    // unchanged character, so Ctrl+C keeps Qt::Key_C.
    char32_t character = xkb_keysym_to_utf32(keysym);
    // The table comes before the character because some of its keys have one: Return gives "\r" as
    // text but must report Qt::Key_Return.
    if (const int special = specialKey(keysym)) {
        typed.key = special;
    } else if (character >= 0x20 && character != 0x7f) {
        // Qt's key codes for letters are those of the capitals: "a" (0x61) becomes "A" (0x41),
        // which is Qt::Key_A. A character above 0xFFFF does not fit one QChar, so its key is
        // unknown while its text is kept.
        const QChar upper = character <= 0xFFFF ? QChar(character).toUpper() : QChar();
        typed.key = upper.isNull() ? int(Qt::Key_unknown) : int(upper.unicode());
    }
    // Control turns the characters from '@' to '~' into control characters, as the X
    // keyboard library does for the toolkit.
    if ((state & ControlMask) && character >= U'@' && character <= U'~')
        character &= 0x1f;
    // Ctrl+C has become 0x63 & 0x1f = 0x03 and is stored as text. Ctrl+@ has become 0 and leaves
    // the text empty, just like a keysym without a character.
    if (character != 0)
        typed.text = QString::fromUcs4(&character, 1);
    return typed;
}

} // namespace Tarvolin
