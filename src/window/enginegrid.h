// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/panel.h"

#include <QList>

namespace Tarvolin {

class EngineButton;

// The grid area: holds the engine buttons, and takes the keyboard from Tab and Shift+Tab
// (never from a mouse press) while it holds any. With the keyboard it marks one engine
// button, the current one: the arrow keys move the mark, Home and End go to the first
// and the last button, and Enter or Space press the marked button as a left press does.
// Assistive technology hears each marked button as the focused one.
class EngineGrid final : public Panel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineGrid)

public:
    explicit EngineGrid(QWidget *parent);

    // The engine buttons, in the order of the engine list.
    QList<EngineButton *> buttons() const;
    // The button the keyboard mark is on while the grid has the keyboard: an index into
    // buttons(), kept within them.
    int currentIndex() const;
    void setCurrentIndex(int index);
    // Whether Tab stops here: while the grid holds buttons and shows them (the open
    // editor covers it). Called after every change of either.
    void setKeyboardReachable(bool reachable);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Draws the mark on the current button only, and tells assistive technology.
    void updateMark();
    int columnCount(const QList<EngineButton *> &buttons) const;

    int m_current = 0;
};

} // namespace Tarvolin
