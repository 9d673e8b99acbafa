// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/desktopservices.h"

#include <QString>
#include <QWidget>

#include <exception>

namespace Tarvolin {

// Which guard a handler runs under is fixed per handler, not derived from what it does.
// Silent (runGuarded): the start-up (Timer1Timer), the grid
// rebuild (Panel18Click), every search (Panel1MouseDown, Panel21MouseDown, Edit1KeyDown),
// the query's changes (Edit1Change), the two lists (ListBox1MouseDown, ListBox2MouseDown),
// the editor's "Save" (Panel15MouseDown), "Folder" (Panel28MouseDown) and the keyboard
// layout name. A failure there abandons the rest of the handler and shows nothing: these
// run at start-up, at close or on every keystroke, where a box would block the user or
// come too late to help.
// Reported (runReported): every other handler, whose failure the user should see at once.
// The shutdown (FormClose) catches the failure of each file's write itself, and asks
// whether to try again: a file not written loses the run's work.
// Two exceptions keep the behaviour users know: "Edit" (Panel10MouseDown) reads the
// engine list yet reports a failure, since the user asked to see that file; and "Page"
// (Panel11MouseDown) reports while "Folder" stays silent, though both only open a target.

// The silent guard: the first failure abandons the rest of the handler.
template <typename Body>
void runGuarded(Body &&body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

// The reporting guard: a failure is shown in the default error box and the program
// carries on. Either way, no exception ever crosses Qt's event dispatch.
template <typename Body>
void runReported(DesktopServices &services, QWidget *parent, Body &&body) noexcept
{
    try {
        body();
    } catch (const std::exception &failure) {
        try {
            services.showError(parent, QString::fromUtf8(failure.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            services.showError(parent, QStringLiteral("Unknown failure"));
        } catch (...) {
        }
    }
}

} // namespace Tarvolin
