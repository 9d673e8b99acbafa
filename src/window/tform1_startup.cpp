// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up and shutdown sequences: every run starts from the three text files
// and ends in them.
#include "window/guard.h"
#include "window/tform1.h"

#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <exception>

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
// A file that cannot be written is said aloud: which, why and what is lost, with the
// choice to try again (after making room, say) or to go on without it.
void TForm1::FormClose()
{
    if (m_shutDownDone)
        return;
    m_shutDownDone = true;
    m_unsavedFiles = writeRunFiles();
    m_unsavedAccepted = !askToWriteAgain(m_unsavedFiles);
}

void TForm1::saveAtClose()
{
    if (m_shutDownDone)
        return;
    QStringList unsaved = writeRunFiles();
    askToWriteAgain(unsaved);
}

bool TForm1::askToWriteAgain(QStringList &unsaved)
{
    while (!unsaved.isEmpty()) {
        const QString text = unsaved.join(QStringLiteral("\n\n")) +
                             QStringLiteral("\n\nTry again, or go on without them?");
        if (!m_services.askTryAgain(this, QStringLiteral("Tarvolin"), text))
            return false;
        unsaved = writeRunFiles();
    }
    return true;
}

void TForm1::saveForSessionEnd()
{
    // A failure is told by the run's end, which tries again.
    if (!m_shutDownDone)
        writeRunFiles();
}

QStringList TForm1::writeRunFiles()
{
    QStringList unsaved;
    const auto write = [&unsaved](const auto &save, const QString &lost) {
        try {
            save();
        } catch (const std::exception &failure) {
            unsaved.append(QString::fromUtf8(failure.what()) + QStringLiteral(". ") + lost);
        } catch (...) {
            unsaved.append(lost);
        }
    };
    if (m_settingsLoaded || m_startUpCompleted || !QFileInfo::exists(settingsPath()))
        write([this] { saveSettings(); },
              QStringLiteral("The window colour and the button captions were not kept."));
    if (m_historyLoaded || m_startUpCompleted || !QFileInfo::exists(historyPath()))
        write([this] { saveHistory(); }, QStringLiteral("The queries of this run were not kept."));
    return unsaved;
}

bool TForm1::endRun()
{
    if (!m_shutDownDone) {
        m_shutDownDone = true;
        m_unsavedFiles = writeRunFiles();
    }
    if (m_unsavedFiles.isEmpty() || m_unsavedAccepted)
        return true;
    if (!m_unsavedReported) {
        m_unsavedReported = true;
        QString text = m_unsavedFiles.join(u' ');
        text.replace(u'\n', u' ');
        const QByteArray line = "tarvolin: " + text.toUtf8() + '\n';
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
    }
    return false;
}

} // namespace Tarvolin
