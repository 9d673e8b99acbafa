#pragma once

#include "window/lineeditpaintcache.h"

#include <QLineEdit>

namespace Tarvolin {

// The single-line query box. Its handlers run before the box's own key handling
// and after its own press handling. A pasted text keeps only what comes before its
// first line break, and no NUL ever enters it.
class QueryEdit final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueryEdit)

public:
    explicit QueryEdit(QWidget *parent);
    // The box's own paste: the clipboard's text up to its first line break.
    void pasteFromClipboard();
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
    void insertSingleLine(const QString &text);

    // A long query repaints its blinking cursor from pictures.
    LineEditPaintCache *m_paintCache = nullptr;
    bool m_keyRepeats = false;
};

} // namespace Tarvolin
