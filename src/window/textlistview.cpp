// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/textlistview.h"

#include "window/textlistdelegate.h"
#include "window/windowkeys.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace Tarvolin {

// Shows a text list whose presses and keys reach the window as signals, sent after the base class
// or setSelectedIndex has dealt with the selection. It also prepares rows before they are needed:
// a request sets a flag, the next paint turns the flag into a running zero-interval timer, and
// each timeout lays out a few more rows until the rows or the character budget run out. The
// painter holding that work can be shared between two lists.
TextListView::TextListView(QWidget *parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new TextListDelegate(this));
}

int TextListView::selectedIndex() const
{
    const QModelIndex current = currentIndex();
    // An entry can be current, holding the keyboard, without being selected; only one that is both
    // counts.
    if (!current.isValid() || !selectionModel() || !selectionModel()->isSelected(current))
        return -1;
    return current.row();
}

void TextListView::setSelectedIndex(int row)
{
    if (!model())
        return;
    if (row < 0) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void TextListView::shareRowPainterWith(TextListView *other)
{
    // A view does not own its delegate, so the replaced one is deleted here, but only if it is a
    // child of the other list. A second call finds the painter already shared and deletes nothing.
    QAbstractItemDelegate *own = other->itemDelegate();
    other->setItemDelegate(itemDelegate());
    if (own && own != itemDelegate() && own->parent() == other)
        delete own;
}

void TextListView::layOutRowsAfterNextPaint()
{
    m_layOutAfterPaint = true;
    m_nextRowAhead = 0;
    m_charactersAhead = 0;
    if (!m_aheadTimer) {
        m_aheadTimer = new QTimer(this);
        m_aheadTimer->setInterval(0);
        connect(m_aheadTimer, &QTimer::timeout, this, &TextListView::layOutSomeRows);
    }
    // A new request during a running pass starts over from row 0, and waits for a paint again.
    m_aheadTimer->stop();
    viewport()->update();
}

bool TextListView::layingOutRowsAhead() const
{
    return m_layOutAfterPaint || (m_aheadTimer && m_aheadTimer->isActive());
}

bool TextListView::viewportEvent(QEvent *event)
{
    const bool handled = QListView::viewportEvent(event);
    if (event->type() == QEvent::Paint && m_layOutAfterPaint) {
        // Cleared so that later paints do not restart the timer.
        m_layOutAfterPaint = false;
        m_aheadTimer->start();
    }
    return handled;
}

// A millisecond of work at a time: a key that comes meanwhile waits no longer.
void TextListView::layOutSomeRows()
{
    auto *painter = qobject_cast<TextListDelegate *>(itemDelegate());
    const int rows = model() ? model()->rowCount() : 0;
    // Three quarters of what the painter keeps: the rows on the screen stay kept.
    const qsizetype budget = TextListDelegate::CachedCharacters * 3 / 4;
    if (!painter || m_nextRowAhead >= rows || m_charactersAhead >= budget) {
        m_aheadTimer->stop();
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Row 0 gives the rectangle for all rows, which are of uniform size.
    option.rect = visualRect(model()->index(0, 0));
    if (!option.rect.isValid()) {
        m_aheadTimer->stop();
        return;
    }
    // The other list, or this one with another number of rows, may have the vertical
    // scroll bar where this one has none, or the other way round: a text cut short is
    // laid out for both widths.
    QStyleOptionViewItem otherWidth = option;
    const int scrollBarWidth = verticalScrollBar()->sizeHint().width();
    // With a bar 14 wide, a row 326 wide beside a visible bar is also laid out at 340; without the
    // bar, 340 gives 326.
    otherWidth.rect.setWidth(option.rect.width() +
                             (verticalScrollBar()->isVisible() ? scrollBarWidth : -scrollBarWidth));
    QElapsedTimer clock;
    clock.start();
    // The clock is read between rows, so one long row can overrun the millisecond. The timer keeps
    // running, and the next timeout goes on from m_nextRowAhead.
    while (m_nextRowAhead < rows && m_charactersAhead < budget && clock.nsecsElapsed() < 1000000) {
        const QModelIndex index = model()->index(m_nextRowAhead++, 0);
        painter->layOutAhead(option, index);
        if (!otherWidth.rect.isEmpty())
            painter->layOutAhead(otherWidth, index);
        m_charactersAhead += index.data().toString().size();
    }
}

void TextListView::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    emit mouseDown(event->button());
}

void TextListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    // Qt sends the second press of a quick pair as a double click, so it is reported here as a
    // press too.
    emit mouseDown(event->button());
}

void TextListView::keyPressEvent(QKeyEvent *event)
{
    if (isForgetKey(event->key(), event->modifiers())) {
        // Accepted even with no current entry, so the key does not travel on to the parent.
        event->accept();
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return;
        setSelectedIndex(current.row());
        emit forgetPressed();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, which is masked out; Enter with Ctrl, Shift or
    // Alt goes to the base class.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    setSelectedIndex(current.row());
    emit enterPressed();
}

} // namespace Tarvolin
