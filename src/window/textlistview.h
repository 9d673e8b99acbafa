#pragma once

#include <QListView>

namespace Tarvolin {

// A read-only text list with at most one selected entry. Its press handler runs
// after the list has selected the entry under the mouse; Enter selects the current
// entry (the one the keyboard is on) and then counts as a press on it. Delete too
// selects the current entry, then asks for it to be forgotten; when its row goes, the
// list selects the entry that takes its place, so that Delete again forgets that one.
class TextListView final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextListView)

public:
    explicit TextListView(QWidget *parent);
    // The selected row, or -1.
    int selectedIndex() const;
    void setSelectedIndex(int row);

signals:
    void mouseDown(Qt::MouseButton button);
    // Enter or the keypad's Enter on the current entry.
    void enterPressed();
    // Delete or Shift+Delete (isForgetKey) on the current entry, now selected.
    void forgetPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace Tarvolin
