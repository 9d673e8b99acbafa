// The start-up and shutdown sequences: every run starts from the three text files
// and ends in them.
#include "app/guard.h"
#include "app/tform1.h"
#include "searchbar/keyboardlayout.h"

#include <QFileInfo>
#include <QTimer>

namespace Tarvolin {

void TForm1::Timer1Timer()
{
    Timer1->stop();
    RunGuarded([this] {
        if (QFileInfo::exists(settingsPath()))
            ApplySettings();
        if (QFileInfo::exists(searchPath()))
            LoadEngineList();
        Panel20Click(this);
        if (QFileInfo::exists(historyPath()))
            LoadHistory();
        RefreshLayoutIndicator();
        if (!Edit1->hasFocus())
            Edit1->setFocus();
    });
}

// A file that exists is only replaced when this run read it: after a start-up that
// stopped early, the user's history and settings must not be overwritten with the
// layout's defaults.
void TForm1::FormClose()
{
    RunGuarded([this] {
        if (settingsLoaded_ || !QFileInfo::exists(settingsPath()))
            SaveSettings();
        CutHistory();
        if (historyLoaded_ || !QFileInfo::exists(historyPath()))
            SaveHistory();
    });
}

} // namespace Tarvolin
