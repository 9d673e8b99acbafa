#include "windowmodule/residentwindow.h"

#include "window/tform1.h"

#include <QCloseEvent>

namespace Tarvolin {

void summonWindow(TForm1 &form, const QByteArray &startupId)
{
    if (!form.isVisible())
        form.show();
    form.comeForward(startupId);
}

ResidentWindow::ResidentWindow(TForm1 &form)
    : QObject(&form)
    , m_form(form)
{
    form.installEventFilter(this);
}

bool ResidentWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_form || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    // The files are written as at the run's end, which writes them again.
    m_form.saveForSessionEnd();
    m_form.hide();
    event->ignore();
    return true;
}

} // namespace Tarvolin
