// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/lineeditpaintcache.h"

#include <QLineEdit>

namespace Tarvolin {

// The single-line query box. Its handlers run before the box's own key handling
// and after its own press handling. A pasted text keeps only what comes before its
// first line break, and no NUL ever enters it. The box holds at most MaxQueryLength
// characters: a paste or a drop that would make the query longer is refused whole
// (pasteRefused), so that what is searched is always exactly what was pasted.
class QueryEdit final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueryEdit)

public:
    // A line edit lays its whole text out again at every key; at this length (a line
    // edit's usual limit) a key is still answered in a few tens of milliseconds, where
    // a million characters took most of a second.
    static constexpr int MaxQueryLength = 32767;

    explicit QueryEdit(QWidget *parent);
    // The box's own paste: the clipboard's text up to its first line break.
    void pasteFromClipboard();
    // The whole query replaced by the clipboard's text up to its first line break, as
    // one edit; false, with the query left as it was, when that text was refused.
    bool replaceWithClipboard();
    // Whether the key now handled by keyDown comes again because it is held down.
    bool keyRepeats() const { return m_keyRepeats; }

signals:
    // A handler that sets key to 0 takes the key: the box does not see it then.
    void keyDown(int &key, Qt::KeyboardModifiers modifiers);
    // The native key is the X keysym on X11.
    void keyUp(int key, quint32 nativeKey);
    void mouseDown(Qt::MouseButton button);
    // The keyboard went elsewhere: another control, another window.
    void focusLost();
    // A paste or a drop was not taken: the query would have had length characters,
    // more than MaxQueryLength.
    void pasteRefused(qsizetype length);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // False when the text was refused as too long for the box.
    bool insertSingleLine(const QString &text);

    // A long query repaints its blinking cursor from pictures.
    LineEditPaintCache *m_paintCache = nullptr;
    bool m_keyRepeats = false;
};

} // namespace Tarvolin
