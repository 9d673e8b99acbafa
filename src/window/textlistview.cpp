#include "window/textlistview.h"

#include "window/textlistdelegate.h"
#include "window/windowkeys.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace Tarvolin {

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

void TextListView::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    emit mouseDown(event->button());
}

void TextListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    emit mouseDown(event->button());
}

void TextListView::keyPressEvent(QKeyEvent *event)
{
    if (isForgetKey(event->key(), event->modifiers())) {
        event->accept();
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return;
        setSelectedIndex(current.row());
        emit forgetPressed();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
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
