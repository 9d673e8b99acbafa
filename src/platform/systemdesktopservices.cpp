// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/systemdesktopservices.h"

#include "platform/colorwellaccessible.h"
#include "platform/processspawn.h"
#include "platform/x11activation.h"
#include "platform/x11keyboard.h"

#include <QApplication>
#include <QColorDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <vector>

namespace Tarvolin {
namespace {

// Centred horizontally on the screen of the active window, a third of the free
// height above the dialog and two thirds below.
void placeDialog(QWidget *dialog, const QWidget *parent)
{
    const QWidget *window = QApplication::activeWindow();
    // The parent serves only when no window of the program is active; with neither, the primary
    // screen is used.
    if (!window)
        window = parent;
    const QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The dialog has not been shown yet, so its size comes from its hints and is set here; the
    // position below depends on it.
    const QSize size = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
    dialog->resize(size);
    // On a free area of 1920 by 1040 at the origin, a dialog of 500 by 440 goes to x = 1420 / 2 =
    // 710 and y = 600 / 3 = 200, leaving 400 below. Adding the area's own origin keeps this right
    // beside panels and on further screens.
    dialog->move(area.x() + (area.width() - size.width()) / 2,
                 area.y() + (area.height() - size.height()) / 3);
}

// QColorDialog keeps its custom colours in static storage shared by the whole process, so they
// outlive a single dialog. The copy holds them by index, which is how restoreCustomColors puts
// them back.
std::vector<QColor> customColors()
{
    std::vector<QColor> colors;
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        colors.push_back(QColorDialog::customColor(i));
    return colors;
}

// Expects a list from customColors(): the position in the list is the slot written.
void restoreCustomColors(const std::vector<QColor> &colors)
{
    for (int i = 0; i < static_cast<int>(colors.size()); ++i)
        QColorDialog::setCustomColor(i, colors[static_cast<std::size_t>(i)]);
}

} // namespace

bool SystemDesktopServices::openTarget(const QString &target)
{
    // The target is one element of the argument list, apart from the program's name, so it is not
    // joined into a command line here.
    return spawnProcess(QStringLiteral("xdg-open"), {target});
}

std::optional<KeyboardLayout> SystemDesktopServices::activeKeyboardLayout()
{
    return activeX11KeyboardLayout();
}

void SystemDesktopServices::lockNextKeyboardLayout()
{
    lockNextX11KeyboardLayout();
}

LayoutKeymap SystemDesktopServices::keyboardKeymap()
{
    return x11KeyboardKeymap();
}

std::optional<QColor> SystemDesktopServices::pickColor(QWidget *parent, const QColor &initial)
{
    // Custom colours defined in a cancelled dialog are forgotten, as the dialog's
    // other choices are.
    const std::vector<QColor> customBefore = customColors();
    installColorWellAccessibility();
    QColorDialog dialog(initial, parent);
    // Set before placeDialog asks for the size hint, so that the size measured is that of Qt's own
    // widgets, which are the ones shown.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    placeDialog(&dialog, parent);
    // Closing the dialog or pressing Escape counts as a rejection too, and takes the same way back
    // to the old custom colours.
    if (dialog.exec() != QDialog::Accepted) {
        restoreCustomColors(customBefore);
        // Nothing, rather than the initial colour, lets the caller tell a cancelled dialog from
        // one where the initial colour was accepted.
        return std::nullopt;
    }
    return dialog.selectedColor();
}

void SystemDesktopServices::showError(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message,
                    QMessageBox::Ok, parent);
    // Without this, Qt guesses the format, and a message that looks like markup would be rendered
    // as rich text instead of shown literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void SystemDesktopServices::showMessage(QWidget *parent, const QString &title, const QString &text)
{
    QString shown = text;
    // Works on a copy because text is const; a lone carriage return then breaks the line like a
    // newline.
    shown.replace(u'\r', u'\n');
    QMessageBox box(QMessageBox::NoIcon, title, shown, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool SystemDesktopServices::askTryAgain(QWidget *parent, const QString &title, const QString &text)
{
    // Starts with no standard button, as both buttons are added below with their own labels.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton *tryAgain = box.addButton(QStringLiteral("Try Again"), QMessageBox::AcceptRole);
    QPushButton *goOn = box.addButton(QStringLiteral("Go On"), QMessageBox::RejectRole);
    box.setDefaultButton(tryAgain);
    // Escape and the window's close button now count as a click on Go On, so dismissing the box
    // never leads to another try.
    box.setEscapeButton(goOn);
    box.exec();
    // Compares the button itself, because exec()'s result is not a useful standard button value
    // for buttons added by label.
    return box.clickedButton() == tryAgain;
}

// Elsewhere than on X11, the toolkit asks as well as it can.
void SystemDesktopServices::activateWindow(QWidget *window, const QByteArray &startupId)
{
    // winId() makes the native window if there is none yet. The launch identifier is used on this
    // path only; the toolkit calls below have no place for it.
    if (activateX11Window(window->winId(), startupId))
        return;
    window->raise();
    window->activateWindow();
}

} // namespace Tarvolin
