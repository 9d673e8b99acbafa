#include "window/enginebutton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Tarvolin {

EngineButton::EngineButton(QWidget *parent, const QColor &stripColor)
    : Panel(parent)
    , m_stripColor(stripColor)
{
    // Moves within the button tell when the pointer crosses onto a grid line.
    setMouseTracking(true);
}

bool EngineButton::isOnGridLine(const QPoint &pos) const
{
    return pos.x() >= width() - StripWidth || pos.y() >= height() - StripWidth;
}

void EngineButton::paintEvent(QPaintEvent *event)
{
    Panel::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - StripWidth, width(), StripWidth), m_stripColor);
    painter.fillRect(QRect(width() - StripWidth, 0, StripWidth, height()), m_stripColor);
}

void EngineButton::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the grid area behind does not start a drag either.
    if (isOnGridLine(event->position().toPoint())) {
        event->accept();
        return;
    }
    Panel::mousePressEvent(event);
}

void EngineButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    setPointerOnFace(rect().contains(pos) && !isOnGridLine(pos));
    Panel::mouseMoveEvent(event);
}

void EngineButton::enterEvent(QEnterEvent *event)
{
    setPointerOnFace(!isOnGridLine(event->position().toPoint()));
}

void EngineButton::leaveEvent(QEvent *)
{
    setPointerOnFace(false);
}

void EngineButton::setPointerOnFace(bool onFace)
{
    if (onFace == m_pointerOnFace)
        return;
    m_pointerOnFace = onFace;
    if (onFace)
        emit mouseEnter();
    else
        emit mouseLeave();
}

} // namespace Tarvolin
