// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/panel.h"

#include "window/panelaccessible.h"

#include <QMouseEvent>
#include <QPainter>

namespace Tarvolin {

// Draws a caption on one line and turns mouse events into signals with global positions, leaving
// what a click means to the receivers. Changes of the caption or of the naming function both pass
// through applyCaptionNaming(), which keeps the accessible name in step.
Panel::Panel(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    installPanelAccessibility();
}

void Panel::setCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    applyCaptionNaming();
    update();
}

void Panel::setCaptionNaming(CaptionNaming naming)
{
    // Applied at once to the present caption, so the naming may be set before or after it.
    m_captionNaming = std::move(naming);
    applyCaptionNaming();
}

void Panel::applyCaptionNaming()
{
    // Without a naming function the accessible name stays as it is.
    if (!m_captionNaming)
        return;
    // Qt tells a running screen reader of the new name.
    if (QString name = m_captionNaming(m_caption); name != accessibleName())
        setAccessibleName(name);
}

void Panel::press(Qt::MouseButton button)
{
    // Gives the panel's centre as the position; no mouseUp follows.
    emit mouseDown(button, mapToGlobal(rect().center()));
}

void Panel::setShowsCaption(bool shows)
{
    // Only the drawing changes; the caption and accessible name stay.
    m_showsCaption = shows;
    update();
}

void Panel::paintEvent(QPaintEvent *)
{
    if (!m_showsCaption || m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
}

void Panel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit mouseDown(event->button(), event->globalPosition().toPoint());
}

void Panel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a double click as this event, so two quick clicks still give
    // two mouseDown signals.
    mousePressEvent(event);
}

void Panel::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    emit mouseMove(event->globalPosition().toPoint());
}

void Panel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    emit mouseUp(event->button(), event->globalPosition().toPoint());
}

void Panel::enterEvent(QEnterEvent *)
{
    emit mouseEnter();
}

void Panel::leaveEvent(QEvent *)
{
    emit mouseLeave();
}

} // namespace Tarvolin
