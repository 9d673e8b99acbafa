#include "window/textlistview.h"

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

} // namespace Tarvolin
