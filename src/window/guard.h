#pragma once

#include "platform/desktopservices.h"

#include <QString>
#include <QWidget>

#include <exception>

namespace Tarvolin {

// Handlers that read or write files, use the clipboard, encode addresses or walk
// the lists run their whole body under this guard: the first failure abandons the
// rest of the handler, silently.
template <typename Body>
void runGuarded(Body &&body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

// Every other handler: a failure is shown in the default error box and the program
// carries on. No exception ever crosses Qt's event dispatch.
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
