// SPDX-License-Identifier: GPL-3.0-or-later
// Times the hand-off of a target to the desktop: how long a press on an engine
// button keeps the event loop waiting for xdg-open to be started. A stand-in
// xdg-open on PATH records its arguments and ends at once; afterwards no child may
// be left as a zombie.
#include "benchmain.h"
#include "platform/systemdesktopservices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

using namespace Tarvolin;
using namespace Tarvolin::Bench;

namespace {

constexpr int Runs = 31;

// Runs the event loop for a while, so that ended children can be reaped.
void processEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// This process's children that have ended but were not reaped.
int zombieChildren()
{
    int zombies = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isProcess = false;
        entry.toInt(&isProcess);
        if (!isProcess)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: comm may hold spaces, so read after its ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(0) == "Z" && fields.at(1).toLongLong() == getpid())
            ++zombies;
    }
    return zombies;
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("arguments"));
    const QString standIn = dir.filePath(QStringLiteral("xdg-open"));
    {
        QFile script(standIn);
        if (!script.open(QIODevice::WriteOnly))
            return 1;
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record.toUtf8() + "'\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + qgetenv("PATH"));

    SystemDesktopServices services;
    QList<double> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        services.openTarget(QStringLiteral("https://example.org/search?q=run%1").arg(run));
        times.append(millisecondsOf(timer));
        processEventsFor(20);
    }
    report("Hand-off: event loop blocked by one hand-off to xdg-open", summarise(times), 1);

    // A target with spaces and shell syntax arrives as one argument, unchanged.
    const QString target = QStringLiteral("https://example.org/a b?q=$(id)&x='y' \"z\";`w`");
    QFile::remove(record);
    services.openTarget(target);
    processEventsFor(500);
    QFile recorded(record);
    const bool oneArgument =
        recorded.open(QIODevice::ReadOnly) && recorded.readAll() == "1\n" + target.toUtf8() + "\n";
    check("Hand-off: the target arrives as one argument, unchanged, no shell", oneArgument);
    check("Hand-off: no child left as a zombie", zombieChildren() == 0);
    return 0;
}
