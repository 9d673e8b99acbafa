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
        m_startUpCompleted = true;
        // Once the first frame is shown: the first keys then shape no history row.
        ListBox1->layOutRowsAfterNextPaint();
    });
    emit startupFinished();
}

// A file that exists is replaced when this run read it, or when it was missing at a
// start-up that succeeded and was made since (by hand, or by another copy of the
// program): the window holds this run's work for it. After a start-up that stopped
// early, or never ran, the window holds its built-in defaults, which must not
// overwrite the user's files.
void TForm1::FormClose()
{
    if (m_shutDownDone)
        return;
    m_shutDownDone = true;
    writeRunFiles();
}

void TForm1::saveForSessionEnd()
{
    if (!m_shutDownDone)
        writeRunFiles();
}

// Two guards, not one: a settings file that cannot be written (read-only, a folder in
// its place, a full disk) must not keep the run's queries from hist.txt.
void TForm1::writeRunFiles()
{
    runGuarded([this] {
        if (m_settingsLoaded || m_startUpCompleted || !QFileInfo::exists(settingsPath()))
            saveSettings();
    });
    runGuarded([this] {
        if (m_historyLoaded || m_startUpCompleted || !QFileInfo::exists(historyPath()))
            saveHistory();
    });
}

} // namespace Tarvolin
