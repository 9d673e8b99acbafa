// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/desktopservices.h"

namespace Tarvolin {

// The desktop as it really is: xdg-open, the X server's keyboard groups, Qt's own
// colour dialog and message boxes, the window manager's activation.
class SystemDesktopServices final : public DesktopServices
{
public:
    bool openTarget(const QString &target) override;
    std::optional<KeyboardLayout> activeKeyboardLayout() override;
    void lockNextKeyboardLayout() override;
    LayoutKeymap keyboardKeymap() override;
    std::optional<QColor> pickColor(QWidget *parent, const QColor &initial) override;
    void showError(QWidget *parent, const QString &message) override;
    void showMessage(QWidget *parent, const QString &title, const QString &text) override;
    bool askQuestion(QWidget *parent, const QString &title, const QString &text) override;
    bool askTryAgain(QWidget *parent, const QString &title, const QString &text) override;
    void activateWindow(QWidget *window, const QByteArray &startupId) override;
};

} // namespace Tarvolin
