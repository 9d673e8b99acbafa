#include "searchbar/layoutregistry.h"

#include <QByteArray>
#include <QFile>

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <libxml/xmlreader.h>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Tarvolin {

namespace {

struct ContextDeleter
{
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};

struct ReaderDeleter
{
    void operator()(xmlTextReader *reader) const { xmlFreeTextReader(reader); }
};

// What the files read so far say about the wanted layout and variant.
struct Lookup
{
    QByteArray layout;
    QByteArray variant; // empty: the layout alone
    // Set once the first layout (variant) of the wanted name has been read: its first
    // code, empty when it lists none.
    std::optional<QByteArray> layoutCode;
    std::optional<QByteArray> variantCode;

    bool complete() const { return layoutCode && (variant.isEmpty() || variantCode); }
};

// The elements of a registry file, from its root down, that the look-up reads.
constexpr std::string_view RootElement = "xkbConfigRegistry";
constexpr std::array<std::string_view, 2> SkippedLists = {"modelList", "optionList"};

bool endsWith(const std::vector<std::string_view> &path,
              std::initializer_list<std::string_view> tail, std::size_t size)
{
    if (path.size() != size)
        return false;
    std::size_t i = size - tail.size();
    for (const std::string_view name : tail) {
        if (path[i++] != name)
            return false;
    }
    return true;
}

// Reads one registry file through its <layoutList> until the look-up is complete.
// False when the file cannot be read or is not well-formed XML.
bool readRegistryFile(const QString &file, Lookup &lookup)
{
    // No network, no DTD (the registry library validates against one; its content
    // does not change what is read here), and no messages: the program keeps no log.
    const std::unique_ptr<xmlTextReader, ReaderDeleter> reader(xmlReaderForFile(
        QFile::encodeName(file).constData(), nullptr,
        XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!reader)
        return false;
    xmlTextReaderSetErrorHandler(
        reader.get(), [](void *, const char *, xmlParserSeverities, xmlTextReaderLocatorPtr) {},
        nullptr);

    std::vector<std::string_view> path;
    QByteArray layoutName;
    QByteArray layoutCode;
    bool inWantedLayout = false;
    QByteArray variantName;
    QByteArray variantCode;

    int status = xmlTextReaderRead(reader.get());
    while (status == 1) {
        const int depth = xmlTextReaderDepth(reader.get());
        const int type = xmlTextReaderNodeType(reader.get());
        if (depth < 0 || (depth == 0 && type == XML_READER_TYPE_ELEMENT &&
                          std::string_view(reinterpret_cast<const char *>(
                              xmlTextReaderConstLocalName(reader.get()))) != RootElement))
            return false;
        const auto size = static_cast<std::size_t>(depth);
        if (type == XML_READER_TYPE_ELEMENT) {
            path.resize(size);
            path.emplace_back(
                reinterpret_cast<const char *>(xmlTextReaderConstLocalName(reader.get())));
            // Models, options and the variants of other layouts hold nothing wanted:
            // the reader passes over them without reporting their insides.
            const bool otherVariants = endsWith(path, {"layout", "variantList"}, 4) &&
                                       (!inWantedLayout || lookup.variant.isEmpty());
            if ((size == 1 && std::find(SkippedLists.begin(), SkippedLists.end(), path.back()) !=
                                  SkippedLists.end()) ||
                otherVariants) {
                status = xmlTextReaderNext(reader.get());
                continue;
            }
            if (endsWith(path, {"layoutList", "layout"}, 3)) {
                layoutName.clear();
                layoutCode.clear();
                inWantedLayout = false;
            } else if (endsWith(path, {"variantList", "variant"}, 5)) {
                variantName.clear();
                variantCode.clear();
            }
        } else if (type == XML_READER_TYPE_TEXT) {
            path.resize(size);
            const auto *value =
                reinterpret_cast<const char *>(xmlTextReaderConstValue(reader.get()));
            const QByteArray text = value ? QByteArray(value) : QByteArray();
            if (endsWith(path, {"layout", "configItem", "name"}, 5))
                layoutName = text;
            else if (endsWith(path, {"layout", "configItem", "languageList", "iso639Id"}, 6) &&
                     layoutCode.isEmpty() && text.size() == 3)
                layoutCode = text;
            else if (endsWith(path, {"variant", "configItem", "name"}, 7))
                variantName = text;
            else if (endsWith(path, {"variant", "configItem", "languageList", "iso639Id"}, 8) &&
                     variantCode.isEmpty() && text.size() == 3)
                variantCode = text;
        } else if (type == XML_READER_TYPE_END_ELEMENT) {
            path.resize(size + 1);
            if (endsWith(path, {"layout", "configItem"}, 4)) {
                inWantedLayout = layoutName == lookup.layout;
                if (inWantedLayout && !lookup.layoutCode)
                    lookup.layoutCode = layoutCode;
            } else if (endsWith(path, {"variant", "configItem"}, 6) && inWantedLayout &&
                       variantName == lookup.variant && !lookup.variantCode) {
                lookup.variantCode = variantCode;
            }
            path.resize(size);
            if (lookup.complete())
                return true;
        }
        status = xmlTextReaderRead(reader.get());
    }
    return status == 0;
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
    Lookup lookup{layout.toUtf8(), variant.toUtf8(), std::nullopt, std::nullopt};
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
    const QByteArray code = lookup.variantCode && !lookup.variantCode->isEmpty()
                                ? *lookup.variantCode
                                : lookup.layoutCode.value_or(QByteArray());
    return QString::fromUtf8(code);
}

} // namespace Tarvolin
