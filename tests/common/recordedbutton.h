// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A button as ApplyEngineEntry sees it, recording the caption and address it is given.
struct RecordedButton
{
    QString caption = QStringLiteral("untouched caption");
    QString address = QStringLiteral("untouched address");
    void setCaption(const QString &text) { caption = text; }
    void setAddress(const QString &text) { address = text; }
};
