// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/panel.h"

#include <QColor>

class QPainter;

namespace Tarvolin {

// An engine button: a panel with 2-pixel grid lines along its right and bottom
// edges, in the colour the search bar had when the grid was built. The lines are
// not part of the button: a press on one does nothing and goes no further, and the
// pointer on one is off the button as far as mouseEnter and mouseLeave go. The pointer
// counts as on the button once it moves over the face: a button built under a resting
// pointer (at start-up, after a zoom step) is not lit as if the pointer had chosen it.
// Assistive technology reads its caption, or "Empty engine slot" for a blank one.
class EngineButton final : public Panel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineButton)

public:
    EngineButton(QWidget *parent, const QColor &gridLineColor);
    static constexpr int GridLineWidth = 2;

    // True when pos, in the button's coordinates, lies on one of its grid lines.
    bool isOnGridLine(const QPoint &pos) const;

    // The key mark: a digit drawn small in the top left corner, in the caption's colour,
    // that tells which key presses the button; empty for none.
    QString keyMark() const { return m_keyMark; }
    void setKeyMark(const QString &mark);
    // The keyboard mark: a frame inside the button face, in the caption's colour, while
    // the grid has the keyboard and this is its current button.
    bool isKeyboardMarked() const { return m_keyboardMarked; }
    void setKeyboardMarked(bool marked);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Emits mouseEnter or mouseLeave when the pointer moves onto or off the button
    // face, the button without its grid lines.
    void setPointerOnFace(bool onFace);
    void paintKeyMark(QPainter &painter) const;
    void paintKeyboardMark(QPainter &painter) const;

    QColor m_gridLineColor;
    QString m_keyMark;
    bool m_keyboardMarked = false;
    bool m_pointerOnFace = false;
};

} // namespace Tarvolin
