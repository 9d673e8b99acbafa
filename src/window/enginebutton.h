#pragma once

#include "window/panel.h"

#include <QColor>

namespace Tarvolin {

// An engine button: a panel with 2-pixel grid lines along its right and bottom
// edges, in the colour the search bar had when the grid was built. The lines are
// not part of the button: a press on one does nothing and goes no further, and the
// pointer on one is off the button as far as mouseEnter and mouseLeave go.
class EngineButton final : public Panel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineButton)

public:
    EngineButton(QWidget *parent, const QColor &stripColor);
    static constexpr int StripWidth = 2;

    // True when pos, in the button's coordinates, lies on one of its grid lines.
    bool isOnGridLine(const QPoint &pos) const;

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

    QColor m_stripColor;
    bool m_pointerOnFace = false;
};

} // namespace Tarvolin
