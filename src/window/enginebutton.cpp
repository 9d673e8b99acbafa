// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/enginebutton.h"

#include <QMouseEvent>
#include <QPainter>

namespace Tarvolin {
namespace {

// The key mark stays readable when zoom steps shrink the grid's font below it.
constexpr int MinKeyMarkPixelSize = 12;

} // namespace

EngineButton::EngineButton(QWidget *parent, const QColor &gridLineColor)
    : Panel(parent)
    , m_gridLineColor(gridLineColor)
{
    // Moves within the button tell when the pointer crosses onto a grid line.
    setMouseTracking(true);
    setPressable(true);
    setCaptionNaming([](const QString &caption) {
        return caption.isEmpty() ? QStringLiteral("Empty engine slot") : caption;
    });
}

void EngineButton::setKeyMark(const QString &mark)
{
    if (mark == m_keyMark)
        return;
    m_keyMark = mark;
    update();
}

void EngineButton::setKeyboardMarked(bool marked)
{
    if (marked == m_keyboardMarked)
        return;
    m_keyboardMarked = marked;
    update();
}

bool EngineButton::isOnGridLine(const QPoint &pos) const
{
    return pos.x() >= width() - GridLineWidth || pos.y() >= height() - GridLineWidth;
}

void EngineButton::paintEvent(QPaintEvent *event)
{
    Panel::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - GridLineWidth, width(), GridLineWidth), m_gridLineColor);
    painter.fillRect(QRect(width() - GridLineWidth, 0, GridLineWidth, height()), m_gridLineColor);
    if (!m_keyMark.isEmpty())
        paintKeyMark(painter);
    if (m_keyboardMarked)
        paintKeyboardMark(painter);
}

void EngineButton::paintKeyboardMark(QPainter &painter) const
{
    // Two pixels wide, a grid line's width inside the face, so that the lines stay whole.
    constexpr int Width = 2;
    const QRect face(0, 0, width() - GridLineWidth, height() - GridLineWidth);
    const QRect frame = face.adjusted(Width, Width, -Width, -Width);
    if (frame.width() <= 2 * Width || frame.height() <= 2 * Width)
        return;
    const QColor colour = palette().color(QPalette::WindowText);
    painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), Width), colour);
    painter.fillRect(QRect(frame.left(), frame.bottom() - Width + 1, frame.width(), Width), colour);
    painter.fillRect(QRect(frame.left(), frame.top(), Width, frame.height()), colour);
    painter.fillRect(QRect(frame.right() - Width + 1, frame.top(), Width, frame.height()), colour);
}

void EngineButton::paintKeyMark(QPainter &painter) const
{
    // Two thirds of the caption's size, bold, so that it reads as a mark beside the caption.
    QFont markFont = font();
    const int captionSize =
        markFont.pixelSize() > 0 ? markFont.pixelSize() : fontInfo().pixelSize();
    const int markSize = qMax(MinKeyMarkPixelSize, captionSize * 2 / 3);
    markFont.setPixelSize(markSize);
    markFont.setBold(true);
    painter.setFont(markFont);
    painter.setPen(palette().color(QPalette::WindowText));
    const int margin = markSize / 3;
    painter.drawText(QRect(margin, margin / 2, width() - 2 * margin, height() - margin),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_keyMark);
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

void EngineButton::enterEvent(QEnterEvent *)
{
    // Qt also says "entered" when the button appears under a pointer that has not moved;
    // the move that follows a real entry lights the button.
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
