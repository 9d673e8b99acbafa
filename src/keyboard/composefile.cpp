// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboard/composefile.h"

#include "textfiles/textlistfile.h"

#include <QFile>
#include <QtGlobal>

#include <sys/stat.h>

namespace Tarvolin {

namespace {

// Lists the user's compose files from three environment values, then uses the list in two ways: to
// read the table's text here, and to pick an XCOMPOSEFILE value that steers the library's own
// reading. Files are first looked at with stat, which follows links and opens nothing, so a FIFO
// cannot block it and a dangling link counts as missing.
bool exists(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

bool isRegularFile(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

QStringList userComposeFiles(const QByteArray &xcomposeFile, const QByteArray &xdgConfigHome,
                             const QByteArray &home)
{
    QStringList files;
    if (!xcomposeFile.isEmpty())
        files.append(QFile::decodeName(xcomposeFile));
    // A non-empty XDG_CONFIG_HOME replaces ~/.config even when it holds no XCompose.
    if (!xdgConfigHome.isEmpty())
        files.append(QFile::decodeName(xdgConfigHome) + QStringLiteral("/XCompose"));
    else if (!home.isEmpty())
        files.append(QFile::decodeName(home) + QStringLiteral("/.config/XCompose"));
    if (!home.isEmpty())
        files.append(QFile::decodeName(home) + QStringLiteral("/.XCompose"));
    return files;
}

QByteArray composeTableText(const QStringList &files)
{
    for (const QString &file : files) {
        if (!exists(file))
            continue;
        // A TextFileError is swallowed so that the loop goes on to the next file.
        try {
            return readRegularFile(file, MaxComposeFileBytes);
        } catch (const TextFileError &) {
        }
    }
    return QByteArrayLiteral("include \"%L\"\n");
}

QString safeComposeFile(const QStringList &files)
{
    qsizetype first = 0;
    while (first < files.size() && !exists(files.at(first)))
        ++first;
    if (first == files.size() || isRegularFile(files.at(first)))
        return {};
    // With a FIFO first, a missing file second and a regular one third, this returns the third.
    for (qsizetype i = first + 1; i < files.size(); ++i) {
        if (isRegularFile(files.at(i)))
            return files.at(i);
    }
    return QStringLiteral("/dev/null");
}

void keepComposeFileRegular()
{
    const QString safe = safeComposeFile(
        userComposeFiles(qgetenv("XCOMPOSEFILE"), qgetenv("XDG_CONFIG_HOME"), qgetenv("HOME")));
    if (!safe.isEmpty())
        qputenv("XCOMPOSEFILE", QFile::encodeName(safe));
}

} // namespace Tarvolin
