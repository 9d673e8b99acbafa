// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>

namespace Tarvolin {

class TForm1;

// Brings the window forward as the answer to a start or to the program's own key: shown
// when it was hidden (a run started in the background stays hidden until then), restored
// when minimised, made active, with the keyboard in the query box and the query left there
// selected (TForm1::comeForward). startupId: the start's launch identifier (its
// DESKTOP_STARTUP_ID), or empty for a key press, whose time the X server's time now
// stands for. Call it from the window's thread.
void summonWindow(TForm1 &form, const QByteArray &startupId = {});

// The window of a run started in the background (at login) stays resident: a close hides
// it after writing the files as the shutdown does, so that the next summons shows it at
// once; the run ends as any run does otherwise (a signal, the session's end, a lost
// display), with the shutdown. A hidden window keeps nothing running: the start-up is
// done and no timer of the window runs.
class ResidentWindow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResidentWindow)

public:
    explicit ResidentWindow(TForm1 &form);

    // Puts the window back on the screen as the close left it; false when the close did
    // not take it off (the window was never shown, or was hidden the plain way).
    bool bringBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm1 &m_form;
    bool m_withdrawn = false;
};

} // namespace Tarvolin
