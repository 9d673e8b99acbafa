// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Tarvolin {

// Things that can stand where a list file is expected but are no regular file.
enum class SpecialFile { Directory, Fifo, LinkToFifo, Socket, LinkToDevZero, LinkToDevNull };

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A socket file: bound once, then left behind by the closed socket.
inline bool makeSocketFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound =
        ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A link to a FIFO keeps its FIFO beside it, named path + ".fifo".
inline bool makeSpecialFile(SpecialFile kind, const QString &path)
{
    switch (kind) {
    case SpecialFile::Directory:
        return QDir().mkdir(path);
    case SpecialFile::Fifo:
        return makeFifo(path);
    case SpecialFile::LinkToFifo:
        return makeFifo(path + QStringLiteral(".fifo")) &&
               QFile::link(path + QStringLiteral(".fifo"), path);
    case SpecialFile::Socket:
        return makeSocketFile(path);
    case SpecialFile::LinkToDevZero:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case SpecialFile::LinkToDevNull:
        return QFile::link(QStringLiteral("/dev/null"), path);
    }
    return false;
}

// The type of what the path names, links followed, as ls shows it: 'd', 'p', 's',
// 'c', '-', or '?' for anything else and for nothing at all.
inline char fileTypeOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return '?';
    if (S_ISDIR(status.st_mode))
        return 'd';
    if (S_ISFIFO(status.st_mode))
        return 'p';
    if (S_ISSOCK(status.st_mode))
        return 's';
    if (S_ISCHR(status.st_mode))
        return 'c';
    return S_ISREG(status.st_mode) ? '-' : '?';
}

// A file of the given size that holds the bytes at its start and a hole after them,
// so that even gigabytes take no room.
inline bool writeSparseFile(const QString &path, const QByteArray &start, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(start) == start.size() &&
           file.resize(size);
}

} // namespace Tarvolin

Q_DECLARE_METATYPE(Tarvolin::SpecialFile)
