#include "searchbar/layoutregistry.h"

#include <QFile>
#include <QXmlStreamReader>

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace Tarvolin {

namespace {

struct ContextDeleter
{
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};

// What the files read so far say about the wanted layout and variant.
struct Lookup
{
    QString layout;
    QString variant; // empty: the layout alone
    // Set once the first layout (variant) of the wanted name has been read: its first
    // code, empty when it lists none.
    std::optional<QString> layoutCode;
    std::optional<QString> variantCode;

    bool complete() const { return layoutCode && (variant.isEmpty() || variantCode); }
};

// The elements of a registry file that the look-up reads.
enum class Element {
    Root,
    LayoutList,
    Layout,
    ConfigItem,
    Name,
    LanguageList,
    Iso639Id,
    VariantList,
    Variant,
    Skipped,
    Other
};

Element elementOf(QStringView name, std::size_t depth)
{
    if (depth == 0)
        return name == u"xkbConfigRegistry" ? Element::Root : Element::Other;
    // Models and options hold nothing wanted: the reader passes over them.
    if (depth == 1 && (name == u"modelList" || name == u"optionList"))
        return Element::Skipped;
    static constexpr std::pair<std::u16string_view, Element> Names[] = {
        {u"layoutList", Element::LayoutList},     {u"layout", Element::Layout},
        {u"configItem", Element::ConfigItem},     {u"name", Element::Name},
        {u"languageList", Element::LanguageList}, {u"iso639Id", Element::Iso639Id},
        {u"variantList", Element::VariantList},   {u"variant", Element::Variant},
    };
    for (const auto &[text, element] : Names) {
        if (name == QStringView(text.data(), qsizetype(text.size())))
            return element;
    }
    return Element::Other;
}

bool endsWith(const std::vector<Element> &path, std::initializer_list<Element> tail)
{
    return path.size() == tail.size() + 1 && std::equal(tail.begin(), tail.end(), path.begin() + 1);
}

// Reads one registry file through its <layoutList> until the look-up is complete.
// False when the file cannot be read, is not well-formed XML or is no registry.
// QXmlStreamReader fetches no external DTD and bounds entity expansion.
bool readRegistryFile(const QString &file, Lookup &lookup)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&input);

    using enum Element;
    std::vector<Element> path;
    QString layoutName;
    QString layoutCode;
    bool inWantedLayout = false;
    QString variantName;
    QString variantCode;

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const Element element = elementOf(xml.name(), path.size());
            if (path.empty() && element != Root)
                return false;
            path.push_back(element);
            // The variants of other layouts hold nothing wanted either.
            const bool otherVariants = endsWith(path, {LayoutList, Layout, VariantList}) &&
                                       (!inWantedLayout || lookup.variant.isEmpty());
            if (element == Skipped || otherVariants) {
                xml.skipCurrentElement();
                path.pop_back();
            } else if (endsWith(path, {LayoutList, Layout})) {
                layoutName.clear();
                layoutCode.clear();
                inWantedLayout = false;
            } else if (endsWith(path, {LayoutList, Layout, VariantList, Variant})) {
                variantName.clear();
                variantCode.clear();
            } else if (endsWith(path, {LayoutList, Layout, ConfigItem, Name})) {
                layoutName = xml.readElementText(QXmlStreamReader::SkipChildElements);
                path.pop_back();
            } else if (endsWith(path, {LayoutList, Layout, ConfigItem, LanguageList, Iso639Id})) {
                const QString code = xml.readElementText(QXmlStreamReader::SkipChildElements);
                if (layoutCode.isEmpty() && code.size() == 3)
                    layoutCode = code;
                path.pop_back();
            } else if (endsWith(path,
                                {LayoutList, Layout, VariantList, Variant, ConfigItem, Name})) {
                variantName = xml.readElementText(QXmlStreamReader::SkipChildElements);
                path.pop_back();
            } else if (endsWith(path, {LayoutList, Layout, VariantList, Variant, ConfigItem,
                                       LanguageList, Iso639Id})) {
                const QString code = xml.readElementText(QXmlStreamReader::SkipChildElements);
                if (variantCode.isEmpty() && code.size() == 3)
                    variantCode = code;
                path.pop_back();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (endsWith(path, {LayoutList, Layout, ConfigItem})) {
                inWantedLayout = layoutName == lookup.layout;
                if (inWantedLayout && !lookup.layoutCode)
                    lookup.layoutCode = layoutCode;
            } else if (endsWith(path, {LayoutList, Layout, VariantList, Variant, ConfigItem}) &&
                       inWantedLayout && variantName == lookup.variant && !lookup.variantCode) {
                lookup.variantCode = variantCode;
            }
            path.pop_back();
            if (lookup.complete())
                return true;
            break;
        default:
            break;
        }
    }
    return !xml.hasError();
}

} // namespace

QStringList layoutRegistryFiles()
{
    QStringList files;
    // The include paths of libxkbcommon are those of the registry library: the user's
    // ($XDG_CONFIG_HOME/xkb, ~/.xkb), then the extra and the system's keyboard data.
    const std::unique_ptr<xkb_context, ContextDeleter> context(
        xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES));
    if (!context)
        return files;
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    xkb_context_include_path_append_default(context.get());
    for (unsigned int i = xkb_context_num_include_paths(context.get()); i-- > 0;) {
        const QString root = QFile::decodeName(xkb_context_include_path_get(context.get(), i));
        files << root + QStringLiteral("/rules/evdev.xml")
              << root + QStringLiteral("/rules/evdev.extras.xml");
    }
    return files;
}

QString registryLanguageCode(const QStringList &files, const QString &layout,
                             const QString &variant)
{
    Lookup lookup{layout, variant, std::nullopt, std::nullopt};
    if (lookup.layout.isEmpty())
        return {};
    for (const QString &file : files) {
        // A file that is not well-formed counts for nothing, as in the registry library.
        const Lookup before = lookup;
        if (!readRegistryFile(file, lookup))
            lookup = before;
        if (lookup.complete())
            break;
    }
    return lookup.variantCode && !lookup.variantCode->isEmpty()
               ? *lookup.variantCode
               : lookup.layoutCode.value_or(QString());
}

} // namespace Tarvolin
