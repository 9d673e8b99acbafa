// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/enginelistedit.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

#include <algorithm>

namespace Tarvolin {
namespace {

// A character the document would read as structure, held as an object character whose
// format carries the real one.
constexpr int HeldCharacterObject = QTextFormat::UserObject + 1;
constexpr int HeldCharacterProperty = QTextFormat::UserProperty + 1;

// Loading and pasting both ask this test, so a character added here is held on both ways in.
bool isHeldCharacter(QChar c)
{
    const char16_t unit = c.unicode();
    return unit == QChar::LineSeparator || unit == QChar::ParagraphSeparator || unit == 0xFDD0 ||
           unit == 0xFDD1;
}

// The document's text has only an object character at this place; the real code unit survives in
// the format alone.
QTextCharFormat heldCharacterFormat(QChar c)
{
    QTextCharFormat format;
    format.setObjectType(HeldCharacterObject);
    format.setProperty(HeldCharacterProperty, int(c.unicode()));
    return format;
}

QChar heldCharacter(const QTextFormat &format)
{
    return QChar(char16_t(format.intProperty(HeldCharacterProperty)));
}

// Draws a held character as a framed box with its code in small digits.
class HeldCharacterBox final : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // The editor owns the box, so m_editor stays valid for as long as the box is used.
    explicit HeldCharacterBox(QWidget *editor)
        : QObject(editor)
        , m_editor(editor)
    {}

    // As high as the ascent of normal text, so that the box fits into the line.
    QSizeF intrinsicSize(QTextDocument *document, int, const QTextFormat &format) override
    {
        const QFontMetricsF metrics(codeFont(document));
        const QFontMetricsF textMetrics(document->defaultFont());
        return {metrics.horizontalAdvance(code(format)) + 2 * Padding, textMetrics.ascent()};
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int,
                    const QTextFormat &format) override
    {
        painter->save();
        painter->setPen(m_editor->palette().color(QPalette::Text));
        // A one-pixel pen is centred on its path; half a pixel inward keeps the frame inside the
        // rectangle.
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        painter->setFont(codeFont(document));
        painter->drawText(rect, Qt::AlignCenter, code(format));
        painter->restore();
    }

private:
    static constexpr qreal Padding = 2;

    static QFont codeFont(const QTextDocument *document)
    {
        QFont font = document->defaultFont();
        // Taken from QFontInfo because a font set in points has no pixel size of its own. 20
        // pixels give 12; 8 would give 4 and is raised to 6.
        font.setPixelSize(std::max(6, QFontInfo(font).pixelSize() * 3 / 5));
        return font;
    }

    static QString code(const QTextFormat &format)
    {
        return QString::number(heldCharacter(format).unicode(), 16).toUpper();
    }

    QWidget *m_editor;
};

// The text from position from to position to, held characters as themselves and
// line breaks as lineBreak. NULs are left out: no editor text holds one.
QString documentText(const QTextDocument *document, int from, int to, QStringView lineBreak)
{
    QString text;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Clips the fragment to the range: one covering 4 to 10, asked for 6 to 8, yields two
            // characters from its offset 2.
            const int start = std::max(fragment.position(), from);
            const int end = std::min(fragment.position() + fragment.length(), to);
            if (start >= end)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() == HeldCharacterObject) {
                // Equal held characters side by side have equal formats and can share one
                // fragment, hence the repeat count.
                text += QString(end - start, heldCharacter(format));
                continue;
            }
            const QString fragmentText = fragment.text();
            for (const QChar c :
                 QStringView(fragmentText).sliced(start - fragment.position(), end - start)) {
                if (c != QChar::Null)
                    text += c;
            }
        }
        // A block's length includes its closing separator: "ab" at position 0 has length 3 and its
        // break at 2. The last block has one too, but it is no line break of the text, so it is
        // left out.
        const int breakPosition = block.position() + block.length() - 1;
        if (block.next().isValid() && breakPosition >= from && breakPosition < to)
            text += lineBreak;
    }
    return text;
}

// Inserts text at the cursor: held characters as objects, every other character as
// typed, a CR LF, a lone CR or a lone LF as a line break.
void insertExactText(QTextCursor &cursor, QStringView text)
{
    qsizetype runStart = 0;
    // Runs one step past the end to insert the last run. For "ab", U+2028, "c" it inserts "ab",
    // then the object, then "c" at i = 4.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isHeldCharacter(text[i]))
            continue;
        // The empty format keeps a run that follows a held character from taking over that
        // character's format.
        if (i > runStart)
            cursor.insertText(text.sliced(runStart, i - runStart).toString(), QTextCharFormat());
        if (i < text.size())
            cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                              heldCharacterFormat(text[i]));
        runStart = i + 1;
    }
}

} // namespace

EngineListEdit::EngineListEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    document()->documentLayout()->registerHandler(HeldCharacterObject, new HeldCharacterBox(this));
    // Filling the document fires this signal too; m_settingText keeps that from counting as an
    // edit.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_settingText)
            m_documentChanged = true;
    });
}

// Until the first edit the text comes back exactly as it was set, line breaks included. After an
// edit it is rebuilt from the document with CR LF for every break: "a\nb" then returns as "a\r\nb"
// plus the edit.
QString EngineListEdit::text() const
{
    if (!m_documentChanged)
        return m_text;
    return documentText(document(), 0, document()->characterCount(), u"\r\n");
}

// While the editor is not visible only m_text is replaced; the document keeps its former content
// until event() sees that it is needed.
void EngineListEdit::setText(const QString &text)
{
    m_text = text;
    m_documentChanged = false;
    m_documentPending = !isVisible();
    if (!m_documentPending)
        fillDocument();
}

bool EngineListEdit::event(QEvent *event)
{
    // Filled before the base class handles the event, so that a first key press or drag acts on
    // the new text, not on the former one.
    if (m_documentPending) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
            fillDocument();
            break;
        default:
            break;
        }
    }
    return QPlainTextEdit::event(event);
}

void EngineListEdit::fillDocument()
{
    m_documentPending = false;
    const QString &text = m_text;
    m_settingText = true;
    if (!std::any_of(text.cbegin(), text.cend(), isHeldCharacter)) {
        setPlainText(text);
    } else {
        // Loaded with object characters in their place, which are then marked, out of
        // reach of undo.
        QString shown = text;
        // One character replaces one, so positions in shown and text still agree.
        for (QChar &c : shown) {
            if (isHeldCharacter(c))
                c = QChar::ObjectReplacementCharacter;
        }
        document()->setUndoRedoEnabled(false);
        setPlainText(shown);
        QTextCursor cursor(document());
        int position = 0;
        // i counts in the text, position in the document. In "a", CR LF, U+2028 the held character
        // has i = 3 but position 2, because the pair advances position only once.
        for (qsizetype i = 0; i < text.size(); ++i, ++position) {
            // A CR LF pair is one line break of the document.
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            } else if (isHeldCharacter(text[i])) {
                cursor.setPosition(position);
                cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
                cursor.setCharFormat(heldCharacterFormat(text[i]));
            }
        }
        document()->setUndoRedoEnabled(true);
    }
    // Reset only after the formats are set, since those changes also signal changed contents.
    m_settingText = false;
}

void EngineListEdit::keyPressEvent(QKeyEvent *event)
{
    // Shift+Enter would put a line separator inside the block, which documentText does not turn
    // into a line break. Without Shift the key starts a new block like plain Enter.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent enter(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&enter);
        // The base class saw only the copy, so its verdict is carried back to the event Qt is
        // delivering.
        event->setAccepted(enter.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Copied text gets LF breaks, unlike text(), and held characters go out as themselves instead of
// as object characters. The caller takes ownership of the result.
QMimeData *EngineListEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *mimeData = new QMimeData;
    mimeData->setText(
        documentText(document(), cursor.selectionStart(), cursor.selectionEnd(), u"\n"));
    return mimeData;
}

void EngineListEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    // The edit block makes the whole insertion one undo step, however many runs and objects it
    // takes.
    cursor.beginEditBlock();
    insertExactText(cursor, source->text());
    cursor.endEditBlock();
    // textCursor() returned a copy, so the editor's own cursor must be set to the end of the
    // insertion.
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace Tarvolin

#include "enginelistedit.moc"
