#pragma once

#include "app/panel.h"

#include <QColor>

namespace Tarvolin {

// An engine button: a panel with 2-pixel grid lines along its right and bottom
// edges, in the colour the search bar had when the grid was built.
class EngineButton final : public Panel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineButton)

public:
    EngineButton(QWidget *parent, const QColor &stripColor);
    static constexpr int StripWidth = 2;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_stripColor;
};

} // namespace Tarvolin
