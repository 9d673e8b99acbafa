// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/queryedit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QValidator>

#include <memory>

namespace Tarvolin {
namespace {

// Passes text from the clipboard, the X11 selection and drops through a cut at the first line
// break and a length check before the line edit gets it; a validator cleans what arrives by other
// ways, such as typing. Keys are offered to keyDown first, and only those not taken go on to paste
// handling or the line edit.
QString firstLine(const QString &text)
{
    // Either character ends the line, so "ab\r\ncd" gives "ab"; a text that starts with a break
    // gives an empty line.
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    return text.left(end);
}

// Keeps line breaks and NULs out of the query box, whatever path the text takes.
class SingleLineValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        // Going backwards keeps the indexes still to visit, and their comparison with pos, valid
        // after a removal. For "a\nb\nc" with the cursor at 3, both breaks go but only the one at
        // 1 lies before the cursor, which ends at 2, still after the b.
        qsizetype removedBeforeCursor = 0;
        for (qsizetype i = input.size() - 1; i >= 0; --i) {
            const QChar c = input[i];
            if (c == u'\r' || c == u'\n' || c == QChar::Null) {
                input.remove(i, 1);
                if (i < pos)
                    ++removedBeforeCursor;
            }
        }
        pos -= static_cast<int>(removedBeforeCursor);
        // Offending characters are removed rather than the input rejected, so the rest of the text
        // survives.
        return Acceptable;
    }
};

} // namespace

QueryEdit::QueryEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setMaxLength(MaxQueryLength);
    setValidator(new SingleLineValidator(this));
    m_paintCache = new LineEditPaintCache(this);
}

void QueryEdit::paintEvent(QPaintEvent *event)
{
    if (!m_paintCache->paint(event))
        QLineEdit::paintEvent(event);
}

void QueryEdit::pasteFromClipboard()
{
    insertSingleLine(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

bool QueryEdit::replaceWithClipboard()
{
    const QString line = firstLine(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
    // The whole query is to be replaced, so the new line alone is measured. The check precedes
    // selectAll so that a refusal leaves the selection alone too.
    if (line.size() > maxLength()) {
        emit pasteRefused(line.size());
        return false;
    }
    selectAll();
    insert(line);
    return true;
}

bool QueryEdit::insertSingleLine(const QString &text)
{
    const QString line = firstLine(text);
    // An empty line with a selection goes on, and the insert then deletes the selection.
    if (line.isEmpty() && !hasSelectedText())
        return true;
    // The line edit would keep only the start of a text too long for it, and the
    // user would search something else than what was pasted.
    const qsizetype length = this->text().size() - selectedText().size() + line.size();
    // Selected text is replaced and so does not count: 32760 characters with 10 selected take a
    // line of 15 (32765) but refuse one of 20 (32770).
    if (length > maxLength()) {
        emit pasteRefused(length);
        return false;
    }
    insert(line);
    return true;
}

void QueryEdit::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    m_keyRepeats = event->isAutoRepeat();
    // The handler gets a reference to the local key, tested right after, so it must be connected
    // directly. Changing key to another nonzero value does not alter what the line edit receives.
    emit keyDown(key, event->modifiers());
    m_keyRepeats = false;
    if (key == 0) {
        event->accept();
        return;
    }
    // Caught before the line edit, whose own paste would skip the cut and the length check.
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly())
            pasteFromClipboard();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
    m_paintCache->keyPressed(event);
}

void QueryEdit::keyReleaseEvent(QKeyEvent *event)
{
    emit keyUp(event->key(), event->nativeVirtualKey());
    QLineEdit::keyReleaseEvent(event);
}

void QueryEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}

void QueryEdit::mousePressEvent(QMouseEvent *event)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        // X11's middle-button paste, held to the same single-line rule.
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        // Moving the cursor has cleared any selection, so the text goes in at the click and
        // replaces nothing.
        insertSingleLine(clipboard->text(QClipboard::Selection));
        event->accept();
    } else {
        QLineEdit::mousePressEvent(event);
    }
    emit mouseDown(event->button());
}

void QueryEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press of a double-click here, not to mousePressEvent, so it is
    // reported from here as well.
    QLineEdit::mouseDoubleClickEvent(event);
    emit mouseDown(event->button());
}

void QueryEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The caller owns the standard menu; it is deleted when this handler returns.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
        // Without this the standard paste would run as well as the box's own, and the text could
        // go in twice.
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, &QueryEdit::pasteFromClipboard);
    }
    menu->exec(event->globalPos());
}

void QueryEdit::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasText() || isReadOnly()) {
        event->ignore();
        return;
    }
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    // A refused drop is not taken: a program that moved the text keeps it.
    if (insertSingleLine(event->mimeData()->text()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace Tarvolin
