// The start-up and shutdown sequences: every run starts from the three text files
// and ends in them.
#include "window/guard.h"
#include "window/tform1.h"

#include <QFileInfo>
#include <QTimer>

namespace Tarvolin {

void TForm1::Timer1Timer()
{
    Timer1->stop();
    runGuarded([this] {
        if (QFileInfo::exists(settingsPath()))
            loadSettings();
        if (QFileInfo::exists(searchPath()))
            loadEngineList();
        Panel20Click(this);
        if (QFileInfo::exists(historyPath()))
            loadHistory();
        refreshKeyboardLayoutIndicator();
        if (!Edit1->hasFocus())
            Edit1->setFocus();
    });
    emit startupFinished();
}

// A file that exists is only replaced when this run read it: after a start-up that
// stopped early, the user's history and settings must not be overwritten with the
// window's built-in defaults.
void TForm1::FormClose()
{
    runGuarded([this] {
        if (m_settingsLoaded || !QFileInfo::exists(settingsPath()))
            saveSettings();
        cutHistoryForFile();
        if (m_historyLoaded || !QFileInfo::exists(historyPath()))
            saveHistory();
    });
}

} // namespace Tarvolin
