// Zooming the whole window in steps.
#include "app/guard.h"
#include "app/tform1.h"

#include <QGuiApplication>
#include <QScreen>

namespace Tarvolin {
namespace {

// X11 windows end at 32767 pixels, and a window of tens of thousands of pixels
// needs gigabytes of backing store: a step in stops well before that.
constexpr int MaxClientExtent = 16384;

// Stops the window from painting for its lifetime; the layouts in between are never
// drawn. Unmapping the window instead would lose the keyboard focus and let the
// window manager place it anew.
class PaintingFreeze final
{
public:
    explicit PaintingFreeze(QWidget *window)
        : window_(window)
        , wasEnabled_(window->updatesEnabled())
    {
        window_->setUpdatesEnabled(false);
    }
    ~PaintingFreeze() { window_->setUpdatesEnabled(wasEnabled_); }
    PaintingFreeze(const PaintingFreeze &) = delete;
    PaintingFreeze &operator=(const PaintingFreeze &) = delete;

private:
    QWidget *window_;
    bool wasEnabled_;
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
    if (const std::optional<FontSpec> font = OwnFont(control))
        SetOwnFont(control, {font->family, ScaleFontPixelSize(font->pixelSize, factor, dpi)});
}

void scaleControl(QWidget *control, ZoomFactor factor, int dpi);

void scaleChildren(QWidget *parent, ZoomFactor factor, int dpi)
{
    const QObjectList children = parent->children();
    for (QObject *child : children) {
        auto *control = qobject_cast<QWidget *>(child);
        if (control && !control->isWindow())
            scaleControl(control, factor, dpi);
    }
}

// The children are scaled before their parent's layout runs again: a layout pass
// per scaled child would push the right-docked buttons before their neighbours have
// their new widths.
void scaleControl(QWidget *control, ZoomFactor factor, int dpi)
{
    const LayoutSuspension suspension(control);
    // Only panels hold controls; the inner widgets of an edit box, a list or the memo
    // (viewport, scroll bars) belong to them and follow their size.
    if (qobject_cast<TPanel *>(control))
        scaleChildren(control, factor, dpi);
    SetBounds(control, ScaleBounds(control->geometry(), factor));
    scaleOwnFont(control, factor, dpi);
}

} // namespace

void TForm1::ZoomStep(ZoomFactor factor)
{
    const PaintingFreeze freeze(this);
    const QPoint place = pos();
    const int dpi = verticalDpi(this);
    {
        // Laid out at the old client size in between, the open editor would come out
        // a pixel short.
        const LayoutSuspension suspension(this);
        scaleChildren(this, factor, dpi);
        const int clientHeight = factor.scale(height());
        const int clientWidth = factor.scale(width());
        resize(clientWidth, clientHeight);
    }
    scaleOwnFont(this, factor, dpi);
    move(place);
}

void TForm1::Zoom(ZoomFactor factor)
{
    RunReported(services_, this, [this, factor] {
        if (factor.scale(width()) > MaxClientExtent || factor.scale(height()) > MaxClientExtent)
            return;
        ZoomStep(factor);
        if (const QScreen *primary = QGuiApplication::primaryScreen())
            move(CentredWindowPosition(size(), primary->geometry()));
        Panel18Click(this);
    });
}

void TForm1::Panel6MouseDown(QObject *, Qt::MouseButton)
{
    Zoom(ZoomIn);
}

void TForm1::Panel7MouseDown(QObject *, Qt::MouseButton)
{
    Zoom(ZoomOut);
}

} // namespace Tarvolin
