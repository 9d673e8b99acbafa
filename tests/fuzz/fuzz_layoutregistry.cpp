// SPDX-License-Identifier: GPL-3.0-or-later
// The layout registry reader on hostile documents. Input: a first line naming the wanted
// layout ("aa" or "aa(v)" for a variant), then the documents, one after the other, each
// ended by the byte 01 (which no XML document can hold). Any input gives an answer of
// zero or three characters, within libFuzzer's time and memory limits. When every
// document is either a well-formed registry within the reader's bounds or one that the
// reader must refuse before it has read any layout, the answer equals what a plain model
// gives: the whole tree of each document, walked by the look-up rules.
#include "fuzz/fuzzsupport.h"
#include "keyboard/layoutregistry.h"

#include <QXmlStreamReader>

#include <optional>
#include <vector>

using namespace Tarvolin;

namespace {

struct Node
{
    QString name;
    QString text; // the characters directly inside, not those of its children
    std::vector<Node> children;
};

// How a document stands to the reader.
enum class Verdict {
    Counts,           // a well-formed registry within the bounds: the model knows its answer
    CountsForNothing, // refused before any element inside the root was read
    Unknown           // refused, but maybe only after the answer was complete
};

struct Document
{
    Verdict verdict = Verdict::Unknown;
    Node root;
};

Document modelDocument(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    Document document;
    std::vector<Node *> open;
    bool seenRoot = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (!xml.entityDeclarations().isEmpty())
                return {Verdict::CountsForNothing, {}};
            break;
        case QXmlStreamReader::EntityReference:
            return {Verdict::Unknown, {}};
        case QXmlStreamReader::StartElement:
            if (!seenRoot) {
                if (xml.name() != u"xkbConfigRegistry")
                    return {Verdict::CountsForNothing, {}};
                seenRoot = true;
                document.root.name = xml.name().toString();
                open.push_back(&document.root);
                break;
            }
            if (open.size() >= static_cast<std::size_t>(MaxRegistryDepth))
                return {Verdict::Unknown, {}};
            open.back()->children.push_back(Node{xml.name().toString(), {}, {}});
            open.push_back(&open.back()->children.back());
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back()->text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return {seenRoot ? Verdict::Unknown : Verdict::CountsForNothing, {}};
    document.verdict = Verdict::Counts;
    return document;
}

std::vector<const Node *> childrenNamed(const Node &node, QStringView name)
{
    std::vector<const Node *> found;
    for (const Node &child : node.children) {
        if (child.name == name)
            found.push_back(&child);
    }
    return found;
}

// The name and the first three-letter code of a configItem, read on top of what the
// earlier configItems of the same layout or variant gave: a later name replaces an
// earlier one, the first code stays.
void readConfigItem(const Node &item, QString &name, QString &code)
{
    for (const Node &child : item.children) {
        if (child.name == u"name")
            name = child.text;
        if (child.name != u"languageList")
            continue;
        for (const Node *id : childrenNamed(child, u"iso639Id")) {
            if (code.isEmpty() && id->text.size() == 3)
                code = id->text;
        }
    }
}

struct Answer
{
    std::optional<QString> layoutCode;
    std::optional<QString> variantCode;
};

void lookUp(const Node &root, const QString &layout, const QString &variant, Answer &answer)
{
    for (const Node *list : childrenNamed(root, u"layoutList")) {
        for (const Node *entry : childrenNamed(*list, u"layout")) {
            QString name;
            QString code;
            bool wanted = false;
            for (const Node &child : entry->children) {
                if (child.name == u"configItem") {
                    readConfigItem(child, name, code);
                    wanted = name == layout;
                    if (wanted && !answer.layoutCode)
                        answer.layoutCode = code;
                } else if (child.name == u"variantList" && wanted && !variant.isEmpty()) {
                    for (const Node *variantEntry : childrenNamed(child, u"variant")) {
                        QString variantName;
                        QString variantCode;
                        for (const Node *item : childrenNamed(*variantEntry, u"configItem")) {
                            readConfigItem(*item, variantName, variantCode);
                            if (variantName == variant && !answer.variantCode)
                                answer.variantCode = variantCode;
                        }
                    }
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype lineEnd = input.indexOf('\n');
    if (lineEnd < 0)
        return 0;
    QString layout = QString::fromUtf8(input.first(lineEnd));
    QString variant;
    if (const qsizetype open = layout.indexOf(u'('); open >= 0 && layout.endsWith(u')')) {
        variant = layout.sliced(open + 1, layout.size() - open - 2);
        layout.truncate(open);
    }
    QList<QByteArray> documents = input.sliced(lineEnd + 1).split('\x01');
    documents.removeLast(); // what follows the last 01 is no document

    const QString answer = registryDocumentsLanguageCode(documents, layout, variant);
    FUZZ_EXPECT(answer.isEmpty() || answer.size() == 3);

    Answer model;
    for (const QByteArray &bytes : documents) {
        const Document document = modelDocument(bytes);
        if (document.verdict == Verdict::Unknown)
            return 0;
        if (document.verdict == Verdict::Counts && !layout.isEmpty())
            lookUp(document.root, layout, variant, model);
    }
    const QString expected = model.variantCode && !model.variantCode->isEmpty()
                                 ? *model.variantCode
                                 : model.layoutCode.value_or(QString());
    FUZZ_EXPECT_EQ(answer, expected);
    return 0;
}
