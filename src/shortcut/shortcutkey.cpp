// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcutkey.h"

#include <QKeySequence>

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <string_view>

namespace Tarvolin {

namespace {

// Converts one key with its modifiers between Qt's portable text, GTK accelerator text and an X
// key symbol. The X key name is the link: xKeyName gives it for a Qt key, keyOfXName goes back,
// and both read the same table for keys other than letters, digits and function keys.
// parseShortcut accepts only keys that have such a name and pass shortcutAllowed, so
// gtkAccelerator has a text for whatever it returns. The tables are constant and no state is kept
// between calls.
struct NamedKey
{
    Qt::Key key;
    std::string_view name; // the X key name
};

// The keys other than letters, digits and function keys that have an X name here. The
// XF86 ones type nothing, and may be a shortcut alone.
constexpr std::array NamedKeys{
    NamedKey{Qt::Key_Space, "space"},
    NamedKey{Qt::Key_Return, "Return"},
    NamedKey{Qt::Key_Enter, "KP_Enter"},
    NamedKey{Qt::Key_Tab, "Tab"},
    NamedKey{Qt::Key_Backspace, "BackSpace"},
    NamedKey{Qt::Key_Escape, "Escape"},
    NamedKey{Qt::Key_Insert, "Insert"},
    NamedKey{Qt::Key_Delete, "Delete"},
    NamedKey{Qt::Key_Home, "Home"},
    NamedKey{Qt::Key_End, "End"},
    NamedKey{Qt::Key_PageUp, "Page_Up"},
    NamedKey{Qt::Key_PageDown, "Page_Down"},
    NamedKey{Qt::Key_Left, "Left"},
    NamedKey{Qt::Key_Up, "Up"},
    NamedKey{Qt::Key_Right, "Right"},
    NamedKey{Qt::Key_Down, "Down"},
    NamedKey{Qt::Key_Print, "Print"},
    NamedKey{Qt::Key_Pause, "Pause"},
    NamedKey{Qt::Key_Menu, "Menu"},
    NamedKey{Qt::Key_Comma, "comma"},
    NamedKey{Qt::Key_Period, "period"},
    NamedKey{Qt::Key_Slash, "slash"},
    NamedKey{Qt::Key_Backslash, "backslash"},
    NamedKey{Qt::Key_Semicolon, "semicolon"},
    NamedKey{Qt::Key_Apostrophe, "apostrophe"},
    NamedKey{Qt::Key_BracketLeft, "bracketleft"},
    NamedKey{Qt::Key_BracketRight, "bracketright"},
    NamedKey{Qt::Key_Minus, "minus"},
    NamedKey{Qt::Key_Equal, "equal"},
    NamedKey{Qt::Key_QuoteLeft, "grave"},
    NamedKey{Qt::Key_Search, "XF86Search"},
    NamedKey{Qt::Key_HomePage, "XF86HomePage"},
    NamedKey{Qt::Key_LaunchMail, "XF86Mail"},
    NamedKey{Qt::Key_Calculator, "XF86Calculator"},
    NamedKey{Qt::Key_Favorites, "XF86Favorites"},
    NamedKey{Qt::Key_Explorer, "XF86Explorer"},
    NamedKey{Qt::Key_Tools, "XF86Tools"},
    NamedKey{Qt::Key_WWW, "XF86WWW"},
    NamedKey{Qt::Key_Launch0, "XF86Launch0"},
    NamedKey{Qt::Key_Launch1, "XF86Launch1"},
    NamedKey{Qt::Key_MediaPlay, "XF86AudioPlay"},
    NamedKey{Qt::Key_MediaNext, "XF86AudioNext"},
    NamedKey{Qt::Key_MediaPrevious, "XF86AudioPrev"},
};

// Pairs a modifier with its written form. Only gtkAccelerator uses it; reading goes through
// modifierOfGtkName, which takes more spellings.
struct ModifierName
{
    Qt::KeyboardModifier modifier;
    QLatin1StringView accelerator; // how GTK writes it
};

// The order here is the order of the output: Alt and Ctrl with J always gives "<Control><Alt>j".
constexpr std::array ModifierNames{
    ModifierName{Qt::ControlModifier, QLatin1StringView("<Control>")},
    ModifierName{Qt::AltModifier, QLatin1StringView("<Alt>")},
    ModifierName{Qt::ShiftModifier, QLatin1StringView("<Shift>")},
    ModifierName{Qt::MetaModifier, QLatin1StringView("<Super>")},
};

// The modifiers a shortcut may carry. Any other bit, such as Qt::KeypadModifier, makes
// parseShortcut refuse the key.
constexpr Qt::KeyboardModifiers ShortcutModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

bool isFunctionKey(Qt::Key key)
{
    // Relies on Qt numbering F1 to F35 without gaps, as do the F-number sums below.
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}

QString xKeyName(Qt::Key key)
{
    // Letters come out in lower case, because X names "j" and "J" are different symbols: Key_J is
    // 9 past Key_A, which gives "j".
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(char16_t(u'a' + (key - Qt::Key_A))));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(char16_t(u'0' + (key - Qt::Key_0))));
    if (isFunctionKey(key))
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    for (const NamedKey &named : NamedKeys) {
        if (named.key == key)
            return QString::fromLatin1(named.name.data(), qsizetype(named.name.size()));
    }
    // An empty name means that the key cannot be bound; parseShortcut, gtkAccelerator and
    // shortcutKeysym all test for it.
    return {};
}

std::optional<Qt::Key> keyOfXName(const QString &name)
{
    if (name.size() == 1) {
        // Either case names the same key, so "J" and "j" both give Key_J. A lone "F" is also
        // settled here as the letter.
        const QChar c = name.at(0).toLower();
        if (c >= u'a' && c <= u'z')
            return Qt::Key(Qt::Key_A + (c.unicode() - u'a'));
        if (c >= u'0' && c <= u'9')
            return Qt::Key(Qt::Key_0 + (c.unicode() - u'0'));
    }
    // Compares whole names, so "F12" matches but "f12" and "F012" do not.
    for (int number = 1; number <= 35; ++number) {
        if (name == QStringLiteral("F%1").arg(number))
            return Qt::Key(Qt::Key_F1 + number - 1);
    }
    for (const NamedKey &named : NamedKeys) {
        if (QLatin1StringView(named.name.data(), qsizetype(named.name.size())) == name)
            return named.key;
    }
    return std::nullopt;
}

// The modifier named inside "<...>" of an accelerator, as GTK reads it.
std::optional<Qt::KeyboardModifier> modifierOfGtkName(const QString &name)
{
    // Several spellings share a modifier, so a text may change on a round trip: "<Primary><Alt>j"
    // is written back as "<Control><Alt>j".
    const QString lower = name.toLower();
    if (lower == u"control" || lower == u"ctrl" || lower == u"ctl" || lower == u"primary")
        return Qt::ControlModifier;
    if (lower == u"alt" || lower == u"mod1")
        return Qt::AltModifier;
    if (lower == u"shift" || lower == u"shft")
        return Qt::ShiftModifier;
    if (lower == u"super" || lower == u"mod4" || lower == u"meta")
        return Qt::MetaModifier;
    return std::nullopt;
}

} // namespace

bool shortcutAllowed(QKeyCombination key)
{
    // Media keys are recognized by the prefix of their X name, so a new XF86 entry in NamedKeys is
    // allowed alone without a change here.
    if (isFunctionKey(key.key()) || xKeyName(key.key()).startsWith(u"XF86"))
        return true;
    const Qt::KeyboardModifiers held = key.keyboardModifiers();
    if (held & Qt::MetaModifier)
        return true;
    // Shift neither helps nor hurts: Ctrl+Shift+R is refused, Ctrl+Alt+Shift+R is allowed.
    return (held & Qt::ControlModifier) && (held & Qt::AltModifier);
}

std::optional<QKeyCombination> parseShortcut(const QString &text)
{
    const QKeySequence sequence =
        QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    // An empty text gives a count of 0, and "Meta+J, Meta+K" gives 2; both are refused.
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination key = sequence[0];
    if (key.key() == Qt::Key_unknown || (key.keyboardModifiers() & ~ShortcutModifiers))
        return std::nullopt;
    // The two tests are separate: Ctrl+J has the name "j" but is not allowed, while a key missing
    // from the tables is refused even with Meta held.
    if (xKeyName(key.key()).isEmpty() || !shortcutAllowed(key))
        return std::nullopt;
    return key;
}

QString shortcutText(QKeyCombination key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QString shortcutDisplayName(QKeyCombination key)
{
    QString text = shortcutText(key);
    // For display only; the text to be stored comes from shortcutText and keeps "Meta+".
    text.replace(QLatin1StringView("Meta+"), QLatin1StringView("Super+"));
    return text;
}

QString gtkAccelerator(QKeyCombination key)
{
    // Checked first, so that a key without a name gives an empty text and not bare modifiers such
    // as "<Super>".
    const QString name = xKeyName(key.key());
    if (name.isEmpty())
        return {};
    QString accelerator;
    for (const ModifierName &modifier : ModifierNames) {
        if (key.keyboardModifiers() & modifier.modifier)
            accelerator += modifier.accelerator;
    }
    return accelerator + name;
}

std::optional<QKeyCombination> parseGtkAccelerator(const QString &accelerator)
{
    Qt::KeyboardModifiers modifiers;
    qsizetype at = 0;
    // Takes one "<...>" group per turn. For "<Super>j" the ">" is at 6, the name is the 5
    // characters from 1, and the key name starts at 7.
    while (at < accelerator.size() && accelerator.at(at) == u'<') {
        const qsizetype close = accelerator.indexOf(u'>', at);
        if (close < 0)
            return std::nullopt;
        const auto modifier = modifierOfGtkName(accelerator.mid(at + 1, close - at - 1));
        if (!modifier)
            return std::nullopt;
        // A repeated modifier sets the same bit again, so "<Ctrl><Control>j" equals "<Control>j".
        modifiers |= *modifier;
        at = close + 1;
    }
    // What follows the last group must be a whole key name; an empty rest, as in "<Super>", gives
    // nothing. shortcutAllowed is not asked here, so a plain "j" is returned as J without
    // modifiers.
    const auto key = keyOfXName(accelerator.mid(at));
    if (!key)
        return std::nullopt;
    return QKeyCombination(modifiers, *key);
}

std::optional<std::uint32_t> shortcutKeysym(QKeyCombination key)
{
    const QString name = xKeyName(key.key());
    if (name.isEmpty())
        return std::nullopt;
    // The lookup is case-sensitive, so the lower-case letter from xKeyName yields the unshifted
    // symbol. The modifiers are not part of the result; a caller takes them from the key itself.
    const xkb_keysym_t keysym =
        xkb_keysym_from_name(name.toLatin1().constData(), XKB_KEYSYM_NO_FLAGS);
    // A name that xkbcommon does not know is reported as nothing, so NoSymbol never reaches the
    // caller as a key.
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    return keysym;
}

} // namespace Tarvolin
