// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/lineeditpaintcache.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>

namespace Tarvolin {

LineEditPaintCache::LineEditPaintCache(QLineEdit *edit)
    : QObject(edit)
    , m_edit(edit)
{
    for (QObject *child : edit->children()) {
        if (child->inherits("QWidgetLineControl"))
            m_textControl = child;
    }
    // Without the control (another Qt) the edit simply paints itself every time.
    if (!m_textControl)
        return;
    m_textControl->installEventFilter(this);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, &LineEditPaintCache::forget);
    connect(edit, &QLineEdit::cursorPositionChanged, this, &LineEditPaintCache::forget);
    connect(edit, &QLineEdit::selectionChanged, this, &LineEditPaintCache::forget);
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this,
            &LineEditPaintCache::forget);
}

bool LineEditPaintCache::paint(QPaintEvent *)
{
    if (m_takingPicture || !m_textControl || !holdsLongText())
        return false;
    const Picture &picture = m_pictures[m_blinks % 2];
    if (picture.generation != m_generation)
        return false;
    QPainter painter(m_edit);
    painter.drawPixmap(0, 0, picture.pixels);
    return true;
}

void LineEditPaintCache::keyPressed(const QKeyEvent *event)
{
    if (event->isAccepted())
        forget();
}

bool LineEditPaintCache::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        // Keys change the edit through its signals, or through keyPressed().
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            break;
        default:
            forget();
        }
    } else if (watched == m_textControl && event->type() == QEvent::Timer) {
        blink(watched, event);
        return true;
    }
    return false;
}

bool LineEditPaintCache::holdsLongText() const
{
    return m_edit->text().size() >= LongTextLength;
}

void LineEditPaintCache::forget()
{
    ++m_generation;
    if (!holdsLongText())
        m_pictures = {};
}

// The control turns the cursor on or off and asks for a repaint; the edit is
// pictured as it now looks before that repaint comes, so that the repaint and every
// later one in this phase are served from the picture.
void LineEditPaintCache::blink(QObject *textControl, QEvent *timerEvent)
{
    textControl->event(timerEvent);
    ++m_blinks;
    Picture &picture = m_pictures[m_blinks % 2];
    if (picture.generation == m_generation || !holdsLongText() || !m_edit->isVisible())
        return;
    picture.pixels = pictureOfEdit();
    picture.generation = m_generation;
}

QPixmap LineEditPaintCache::pictureOfEdit()
{
    const qreal ratio = m_edit->devicePixelRatioF();
    QPixmap pixels(m_edit->size() * ratio);
    pixels.setDevicePixelRatio(ratio);
    m_takingPicture = true;
    m_edit->render(&pixels, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    m_takingPicture = false;
    return pixels;
}

} // namespace Tarvolin
