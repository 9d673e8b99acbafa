// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard/keyboardlayout.h"

#include "keyboard/layoutregistry.h"

#include <QHash>
#include <QList>
#include <QLocale>

#include <utility>

namespace Tarvolin {

namespace {

const QString NoTag = QStringLiteral("  ");

// Layout and variant (empty for the base layout), kept apart so that no name can pass
// for another.
using RegistryKey = std::pair<QString, QString>;

// "eng" -> "EN"; a language without a two-letter code keeps the first two letters
// of its three-letter one. Plain (not locale-aware) upper-casing, so that a Turkish
// desktop still shows "IT" and not a dotted capital I.
QString tagFromIso639(const QString &code)
{
    const QLocale::Language language =
        QLocale::codeToLanguage(code, QLocale::ISO639Part2 | QLocale::ISO639Part3);
    QString twoLetters;
    if (language != QLocale::AnyLanguage)
        twoLetters = QLocale::languageToCode(language, QLocale::ISO639Part1);
    if (twoLetters.isEmpty())
        twoLetters = code.left(2);
    return twoLetters.left(2).toUpper();
}

// The tags looked up so far. Reading the registry for a layout takes a millisecond or
// two, and the indicator is refreshed on every press in the query box; the registry
// itself is never kept, only the answers for the few layouts this desktop uses.
QHash<RegistryKey, QString> &lookedUpTags()
{
    static QHash<RegistryKey, QString> tags;
    return tags;
}

QList<QByteArray> commaList(const QByteArray &field)
{
    QList<QByteArray> entries = field.split(',');
    for (QByteArray &entry : entries)
        entry = entry.trimmed();
    return entries;
}

} // namespace

QString layoutLanguageTag(const KeyboardLayout &layout)
{
    if (layout.layout.isEmpty())
        return NoTag;
    QHash<RegistryKey, QString> &tags = lookedUpTags();
    const RegistryKey key{layout.layout, layout.variant};
    auto tag = tags.constFind(key);
    if (tag == tags.constEnd()) {
        static const QStringList files = layoutRegistryFiles();
        const QString code = registryLanguageCode(files, layout.layout, layout.variant);
        tag = tags.insert(key, code.isEmpty() ? NoTag : tagFromIso639(code));
    }
    return *tag;
}

QString KeyboardLayoutTag(const ActiveKeyboardLayoutQuery &activeLayout)
{
    try {
        const std::optional<KeyboardLayout> layout = activeLayout();
        return layout ? layoutLanguageTag(*layout) : NoTag;
    } catch (...) {
        // The indicator shows two spaces for any failure; nothing is reported.
        return NoTag;
    }
}

std::optional<KeyboardLayout> layoutFromRulesNames(const QByteArray &rulesNames, int group)
{
    // rules, model, layout, variant, options; the layout field must at least be there.
    const QList<QByteArray> fields = rulesNames.split('\0');
    if (group < 0 || fields.size() < 4)
        return std::nullopt;
    const QList<QByteArray> layouts = commaList(fields.at(2));
    if (group >= layouts.size() || layouts.at(group).isEmpty())
        return std::nullopt;
    const QList<QByteArray> variants = commaList(fields.at(3));
    KeyboardLayout layout;
    layout.layout = QString::fromLatin1(layouts.at(group));
    if (group < variants.size())
        layout.variant = QString::fromLatin1(variants.at(group));
    // setxkbmap also takes the variant inside the layout entry: "us(intl)".
    const qsizetype open = layout.layout.indexOf(u'(');
    if (open > 0 && layout.layout.endsWith(u')')) {
        if (layout.variant.isEmpty())
            layout.variant = layout.layout.mid(open + 1, layout.layout.size() - open - 2);
        layout.layout.truncate(open);
    }
    return layout;
}

} // namespace Tarvolin
