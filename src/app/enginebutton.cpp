/*
 * Paints the panel first and the strips second, so the panel's own painting cannot cover them.
 */
#include "app/enginebutton.h"

#include <QPainter>

namespace Tarvolin {

EngineButton::EngineButton(QWidget *parent, const QColor &stripColor)
    : Panel(parent)
    , m_stripColor(stripColor)
{}

void EngineButton::paintEvent(QPaintEvent *event)
{
    Panel::paintEvent(event);
    QPainter painter(this);
    // At a height of 40 this fills rows 38 and 39.
    painter.fillRect(QRect(0, height() - StripWidth, width(), StripWidth), m_stripColor);
    painter.fillRect(QRect(width() - StripWidth, 0, StripWidth, height()), m_stripColor);
}

} // namespace Tarvolin
