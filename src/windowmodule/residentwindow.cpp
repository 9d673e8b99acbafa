// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowmodule/residentwindow.h"

#include "platform/x11display.h"
#include "window/tform1.h"

#include <QCloseEvent>

// After Qt's headers: Xlib's macros would break them.
#include <X11/Xlib.h>

namespace Tarvolin {

void summonWindow(TForm1 &form, const QByteArray &startupId)
{
    auto *resident = form.findChild<ResidentWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!(resident && resident->bringBack()) && !form.isVisible())
        form.show();
    form.comeForward(startupId);
}

ResidentWindow::ResidentWindow(TForm1 &form)
    : QObject(&form)
    , m_form(form)
{
    form.installEventFilter(this);
}

bool ResidentWindow::bringBack()
{
    if (!m_withdrawn)
        return false;
    m_withdrawn = false;
    XMapWindow(applicationDisplay(), m_form.winId());
    return true;
}

bool ResidentWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_form || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    // The files are written as at the close, and again at the run's end.
    m_form.saveAtClose();
    event->ignore();
    // Taken off the screen behind the toolkit's back: to the toolkit the window stays
    // shown, so that the next summons maps it with its last frame instead of painting
    // every control anew. A closed modal box, or no X server, hides it the plain way.
    Display *display = applicationDisplay();
    if (display && !m_form.isMinimized() &&
        XWithdrawWindow(display, m_form.winId(), DefaultScreen(display))) {
        XFlush(display);
        m_withdrawn = true;
    } else {
        m_form.hide();
    }
    return true;
}

} // namespace Tarvolin
