// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard/layoutregistry.h"

#include "textfiles/textlistfile.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>

#include <xkbcommon/xkbcommon.h>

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
    QString answer() const
    {
        return variantCode && !variantCode->isEmpty() ? *variantCode
                                                      : layoutCode.value_or(QString());
    }
};

// What an element of a registry document is to the look-up, given by its name and
// that of its parent. Everything inside an Ignored element is ignored too.
enum class Role {
    Root,
    LayoutList,
    Layout,
    LayoutItem,
    LayoutName,
    LayoutLanguages,
    LayoutCode,
    VariantList,
    Variant,
    VariantItem,
    VariantName,
    VariantLanguages,
    VariantCode,
    Ignored
};

// The role of a child named `name` of an element of role `parent`; a document's root
// element, which has no parent, is handled by the caller.
Role childRole(Role parent, QStringView name)
{
    using enum Role;
    // The parent role, the child's name and the child's role.
    static constexpr struct
    {
        Role parent;
        std::u16string_view name;
        Role role;
    } Children[] = {
        {Root, u"layoutList", LayoutList},
        {LayoutList, u"layout", Layout},
        {Layout, u"configItem", LayoutItem},
        {Layout, u"variantList", VariantList},
        {LayoutItem, u"name", LayoutName},
        {LayoutItem, u"languageList", LayoutLanguages},
        {LayoutLanguages, u"iso639Id", LayoutCode},
        {VariantList, u"variant", Variant},
        {Variant, u"configItem", VariantItem},
        {VariantItem, u"name", VariantName},
        {VariantItem, u"languageList", VariantLanguages},
        {VariantLanguages, u"iso639Id", VariantCode},
    };
    for (const auto &child : Children) {
        if (child.parent == parent && name == QStringView(child.name.data(), child.name.size()))
            return child.role;
    }
    return Ignored;
}

// Reads one registry document through its <layoutList> until the look-up is complete.
// False when the document is not well-formed XML as far as it is read, is no registry,
// nests too deep or has entities of its own.
class RegistryReader final
{
public:
    RegistryReader(QIODevice &input, Lookup &lookup)
        : m_xml(&input)
        , m_lookup(lookup)
    {
        m_path.reserve(MaxRegistryDepth);
    }

    bool read()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::DTD:
                // Real registries only name their DTD, which is never read. A document
                // that declares entities is refused before any could be expanded.
                if (!m_xml.entityDeclarations().isEmpty())
                    return false;
                break;
            case QXmlStreamReader::EntityReference:
                // An entity the reader cannot resolve, declared in an external DTD.
                return false;
            case QXmlStreamReader::StartElement:
                if (!startElement())
                    return false;
                break;
            case QXmlStreamReader::Characters:
                if (QString *text = textTarget())
                    text->append(m_xml.text());
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                if (m_lookup.complete())
                    return true;
                break;
            default:
                break;
            }
        }
        return !m_xml.hasError();
    }

private:
    bool startElement()
    {
        using enum Role;
        if (m_path.size() >= MaxRegistryDepth)
            return false;
        if (m_path.empty()) {
            if (m_xml.name() != u"xkbConfigRegistry")
                return false;
            m_path.push_back(Root);
            return true;
        }
        Role role = childRole(m_path.back(), m_xml.name());
        // The variants of other layouts hold nothing wanted.
        if (role == VariantList && (!m_inWantedLayout || m_lookup.variant.isEmpty()))
            role = Ignored;
        m_path.push_back(role);
        switch (role) {
        case Layout:
            m_layoutName.clear();
            m_layoutCode.clear();
            m_inWantedLayout = false;
            break;
        case Variant:
            m_variantName.clear();
            m_variantCode.clear();
            break;
        case LayoutName:
            m_layoutName.clear();
            break;
        case VariantName:
            m_variantName.clear();
            break;
        case LayoutCode:
        case VariantCode:
            m_code.clear();
            break;
        default:
            break;
        }
        return true;
    }

    // Where the characters directly inside the current element go; text inside its
    // child elements does not count.
    QString *textTarget()
    {
        if (m_path.empty())
            return nullptr;
        switch (m_path.back()) {
        case Role::LayoutName:
            return &m_layoutName;
        case Role::VariantName:
            return &m_variantName;
        case Role::LayoutCode:
        case Role::VariantCode:
            return &m_code;
        default:
            return nullptr;
        }
    }

    void endElement()
    {
        switch (m_path.back()) {
        case Role::LayoutCode:
            if (m_layoutCode.isEmpty() && m_code.size() == 3)
                m_layoutCode = m_code;
            break;
        case Role::VariantCode:
            if (m_variantCode.isEmpty() && m_code.size() == 3)
                m_variantCode = m_code;
            break;
        case Role::LayoutItem:
            m_inWantedLayout = m_layoutName == m_lookup.layout;
            if (m_inWantedLayout && !m_lookup.layoutCode)
                m_lookup.layoutCode = m_layoutCode;
            break;
        case Role::VariantItem:
            if (m_variantName == m_lookup.variant && !m_lookup.variantCode)
                m_lookup.variantCode = m_variantCode;
            break;
        default:
            break;
        }
        m_path.pop_back();
    }

    QXmlStreamReader m_xml;
    Lookup &m_lookup;
    std::vector<Role> m_path; // the roles of the open elements, the root first
    QString m_layoutName;
    QString m_layoutCode;
    bool m_inWantedLayout = false;
    QString m_variantName;
    QString m_variantCode;
    QString m_code; // the iso639Id being read
};

// Adds what one document says to the look-up. A document that is no readable registry
// counts for nothing, as in the registry library.
void readRegistryDocument(const QByteArray &document, Lookup &lookup)
{
    if (document.size() > MaxRegistryFileBytes)
        return;
    // Through a device, so that the document is decoded only as far as it is read.
    QBuffer input;
    input.setData(document);
    if (!input.open(QIODevice::ReadOnly))
        return;
    const Lookup before = lookup;
    if (!RegistryReader(input, lookup).read())
        lookup = before;
}

std::optional<QByteArray> registryFileBytes(const QString &file)
{
    try {
        return readRegularFile(file, MaxRegistryFileBytes);
    } catch (const TextFileError &) {
        return std::nullopt;
    }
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
        if (const std::optional<QByteArray> document = registryFileBytes(file))
            readRegistryDocument(*document, lookup);
        if (lookup.complete())
            break;
    }
    return lookup.answer();
}

QString registryDocumentsLanguageCode(const QList<QByteArray> &documents, const QString &layout,
                                      const QString &variant)
{
    Lookup lookup{layout, variant, std::nullopt, std::nullopt};
    if (lookup.layout.isEmpty())
        return {};
    for (const QByteArray &document : documents) {
        readRegistryDocument(document, lookup);
        if (lookup.complete())
            break;
    }
    return lookup.answer();
}

} // namespace Tarvolin
