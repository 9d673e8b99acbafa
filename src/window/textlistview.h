// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

class QTimer;

namespace Tarvolin {

// A read-only text list with at most one selected entry. Its press handler runs
// after the list has selected the entry under the mouse; Enter selects the current
// entry (the one the keyboard is on) and then counts as a press on it. Delete too
// selects the current entry, then asks for it to be forgotten; when its row goes, the
// list selects the entry that takes its place, so that Delete again forgets that one.
class TextListView final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextListView)

public:
    explicit TextListView(QWidget *parent);
    // The selected row, or -1.
    int selectedIndex() const;
    void setSelectedIndex(int row);

    // Paints its rows with the painter of this list, so that a row laid out by either
    // list is ready for both.
    void shareRowPainterWith(TextListView *other);
    // After its next paint, in idle moments, lays out the texts of its first rows, as
    // many as the row painter keeps, and renders their glyphs, so that showing them
    // later shapes no text and renders no glyph.
    void layOutRowsAfterNextPaint();
    // Whether that work is still to be done.
    bool layingOutRowsAhead() const;

signals:
    void mouseDown(Qt::MouseButton button);
    // Enter or the keypad's Enter on the current entry.
    void enterPressed();
    // Delete or Shift+Delete (isForgetKey) on the current entry, now selected.
    void forgetPressed();

protected:
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layOutSomeRows();

    bool m_layOutAfterPaint = false;
    // The next row to lay out ahead, and the characters laid out so far.
    int m_nextRowAhead = 0;
    qsizetype m_charactersAhead = 0;
    QTimer *m_aheadTimer = nullptr;
};

} // namespace Tarvolin
