#include "searchbar/keyboardlayout.h"

#include <QHash>
#include <QList>
#include <QLocale>

#include <xkbcommon/xkbregistry.h>

#include <memory>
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

struct RegistryDeleter
{
    void operator()(rxkb_context *context) const { rxkb_context_unref(context); }
};

// Every layout and variant the registry lists with a language -> tag. Empty when the registry
// cannot be read.
QHash<RegistryKey, QString> readRegistryTags()
{
    QHash<RegistryKey, QString> tags;
    const std::unique_ptr<rxkb_context, RegistryDeleter> context(
        rxkb_context_new(RXKB_CONTEXT_LOAD_EXOTIC_RULES));
    if (!context)
        return tags;
    // The program keeps no log; a broken registry only means two spaces.
    rxkb_context_set_log_level(context.get(), RXKB_LOG_LEVEL_CRITICAL);
    if (!rxkb_context_parse_default_ruleset(context.get()))
        return tags;
    for (rxkb_layout *layout = rxkb_layout_first(context.get()); layout;
         layout = rxkb_layout_next(layout)) {
        rxkb_iso639_code *first = rxkb_layout_get_iso639_first(layout);
        const char *code = first ? rxkb_iso639_code_get_code(first) : nullptr;
        if (!code || !*code)
            continue;
        const RegistryKey key{QString::fromUtf8(rxkb_layout_get_name(layout)),
                              QString::fromUtf8(rxkb_layout_get_variant(layout))};
        // The registry may repeat a name (base and extra rules); the first one wins.
        if (!tags.contains(key))
            tags.insert(key, tagFromIso639(QString::fromUtf8(code)));
    }
    return tags;
}

const QHash<RegistryKey, QString> &registryTags()
{
    // Parsing the registry's XML is slow next to a look-up: once per process, when first needed.
    static const QHash<RegistryKey, QString> tags = readRegistryTags();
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
    const QHash<RegistryKey, QString> &tags = registryTags();
    if (!layout.variant.isEmpty()) {
        const auto variantTag = tags.constFind(RegistryKey{layout.layout, layout.variant});
        if (variantTag != tags.constEnd())
            return *variantTag;
    }
    return tags.value(RegistryKey{layout.layout, QString()}, NoTag);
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
