// SPDX-License-Identifier: GPL-3.0-or-later
// Zooming the whole window in steps.
#include "window/guard.h"
#include "window/ownstyle.h"
#include "window/tform1.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>

namespace Tarvolin {
namespace {

// X11 windows end at 32767 pixels, and a window of tens of thousands of pixels
// needs gigabytes of backing store: a step in stops well before that.
constexpr int MaxClientExtent = 16384;

// Stops the window from painting for its lifetime; the docking passes in between are
// never drawn. Unmapping the window instead would lose the keyboard focus and let the
// window manager place it anew.
class PaintingFreeze final
{
public:
    explicit PaintingFreeze(QWidget *window)
        : m_window(window)
        , m_wasEnabled(window->updatesEnabled())
    {
        m_window->setUpdatesEnabled(false);
    }
    ~PaintingFreeze() { m_window->setUpdatesEnabled(m_wasEnabled); }
    PaintingFreeze(const PaintingFreeze &) = delete;
    PaintingFreeze &operator=(const PaintingFreeze &) = delete;

private:
    QWidget *m_window;
    bool m_wasEnabled;
};

int verticalDpi(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

void scaleOwnFont(QWidget *control, ZoomFactor factor, int dpi)
{
    if (const std::optional<FontSpec> font = ownFont(control))
        setOwnFont(control, {font->family, scaleFontPixelSize(font->pixelSize, factor, dpi)});
}

void scaleControl(QWidget *control, ZoomFactor factor, int dpi);

void scaleChildren(QWidget *parent, ZoomFactor factor, int dpi)
{
    const QObjectList children = parent->children();
    for (QObject *child : children) {
        auto *control = qobject_cast<QWidget *>(child);
        // The focus mark follows the control it marks.
        if (control && !control->isWindow() && !qobject_cast<FocusMark *>(control))
            scaleControl(control, factor, dpi);
    }
}

// The children are scaled before their parent docks them again: a docking pass
// per scaled child would push the right-docked buttons before their neighbours have
// their new widths.
void scaleControl(QWidget *control, ZoomFactor factor, int dpi)
{
    const DockSuspension suspension(control);
    // Only panels hold controls; the inner widgets of an edit box, a list or the engine
    // list editor (viewport, scroll bars) belong to them and follow their size.
    if (qobject_cast<Panel *>(control))
        scaleChildren(control, factor, dpi);
    setBounds(control, scaleBounds(control->geometry(), factor));
    scaleOwnFont(control, factor, dpi);
}

} // namespace

void TForm1::scaleWindow(ZoomFactor factor)
{
    const PaintingFreeze freeze(this);
    const QPoint place = pos();
    const int dpi = verticalDpi(this);
    {
        // Docked at the old client size in between, the open editor would come out a
        // pixel short.
        const DockSuspension suspension(this);
        scaleChildren(this, factor, dpi);
        const int clientHeight = factor.scale(height());
        const int clientWidth = factor.scale(width());
        resize(clientWidth, clientHeight);
    }
    scaleOwnFont(this, factor, dpi);
    move(place);
}

void TForm1::zoom(ZoomFactor factor)
{
    runReported(m_services, this, [this, factor] {
        if (factor.scale(width()) > MaxClientExtent || factor.scale(height()) > MaxClientExtent)
            return;
        scaleWindow(factor);
        // The rows kept were laid out in the old font.
        ListBox1->layOutRowsAfterNextPaint();
        if (const QScreen *primary = QGuiApplication::primaryScreen())
            move(zoomedWindowPosition(size(), primary->geometry(), primary->availableGeometry()));
        Panel18Click(this);
        announce(QStringLiteral("%1: %2 by %3")
                     .arg(factor.numerator > factor.denominator ? QStringLiteral("Zoomed in")
                                                                : QStringLiteral("Zoomed out"))
                     .arg(width())
                     .arg(height()));
    });
}

bool TForm1::zoomByWheel(QObject *watched, QWheelEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    if (!control || control->window() != this)
        return false;
    if (event->modifiers() != Qt::ControlModifier) {
        m_wheelZoomAngle = 0;
        return false;
    }
    // A touchpad turns in small amounts: they add up to a notch. A turn the other way
    // starts afresh.
    constexpr int NotchAngle = 120;
    const int angle = event->angleDelta().y();
    if ((angle > 0) != (m_wheelZoomAngle > 0))
        m_wheelZoomAngle = 0;
    m_wheelZoomAngle += angle;
    while (m_wheelZoomAngle >= NotchAngle) {
        m_wheelZoomAngle -= NotchAngle;
        Panel6MouseDown(Panel6, Qt::LeftButton);
    }
    while (m_wheelZoomAngle <= -NotchAngle) {
        m_wheelZoomAngle += NotchAngle;
        Panel7MouseDown(Panel7, Qt::LeftButton);
    }
    event->accept();
    return true;
}

void TForm1::Panel6MouseDown(QObject *, Qt::MouseButton)
{
    zoom(ZoomIn);
}

void TForm1::Panel7MouseDown(QObject *, Qt::MouseButton)
{
    zoom(ZoomOut);
}

} // namespace Tarvolin
