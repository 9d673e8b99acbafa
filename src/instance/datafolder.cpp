// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/datafolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tarvolin {

namespace {

bool joinPath(char (&path)[PATH_MAX], const char *dir, const char *name)
{
    const char *separator = (dir[0] && dir[std::strlen(dir) - 1] == '/') ? "" : "/";
    const int length = std::snprintf(path, sizeof path, "%s%s%s", dir, separator, name);
    return length > 0 && length < static_cast<int>(sizeof path);
}

bool exists(const char *path)
{
    struct stat info;
    return lstat(path, &info) == 0;
}

// Makes path and every missing folder above it with mode 0700, as the desktop makes
// XDG_DATA_HOME; folders that exist are left as they are.
bool makeFolders(const char *path)
{
    char partial[PATH_MAX];
    const std::size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof partial)
        return false;
    std::memcpy(partial, path, length + 1);
    for (char *slash = std::strchr(partial + 1, '/');; slash = std::strchr(slash + 1, '/')) {
        if (slash)
            *slash = '\0';
        if (mkdir(partial, 0700) != 0 && errno != EEXIST)
            return false;
        if (!slash)
            return true;
        *slash = '/';
    }
}

// Whether others than the owner may make, remove or rename files in a folder.
bool othersMayWrite(const struct stat &info)
{
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// A folder of the files that others may write is the user's alone from now on, or
// refused when it is not the user's.
FileFolder keepToOwner(const char *folder, uid_t uid, FileFolder chosen, bool *narrowed)
{
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0)
            close(fd);
        return FileFolder::DataCannotBeMade;
    }
    FileFolder result = chosen;
    if (othersMayWrite(info)) {
        if (info.st_uid != uid)
            result = FileFolder::OpenToOthers;
        else if (fchmod(fd, 0700) != 0)
            result = FileFolder::DataCannotBeMade;
        else if (narrowed)
            *narrowed = true;
    }
    close(fd);
    return result;
}

} // namespace

bool holdsUserFiles(const char *dir)
{
    char path[PATH_MAX];
    for (const char *name : UserFileNames) {
        if (joinPath(path, dir, name) && exists(path))
            return true;
    }
    return false;
}

FileFolder findFileFolder(const FileFolderInput &input, char (&folder)[PATH_MAX], bool *narrowed)
{
    folder[0] = '\0';
    if (narrowed)
        *narrowed = false;
    // A copy of the program of the user's own, or one that already holds the files, keeps
    // them beside itself. An executable without its module beside it is an install in a
    // shared folder of programs (/usr/bin): even its owner (root) keeps the files at home.
    char module[PATH_MAX];
    const bool ownCopy = input.programDirWritable &&
                         joinPath(module, input.programDir, WindowModuleName) && exists(module);
    if (ownCopy || holdsUserFiles(input.programDir)) {
        const std::size_t length = std::strlen(input.programDir);
        if (length >= sizeof folder)
            return FileFolder::DataCannotBeMade;
        std::memcpy(folder, input.programDir, length + 1);
        return keepToOwner(folder, input.uid, FileFolder::ProgramFolder, narrowed);
    }

    char base[PATH_MAX];
    int length = -1;
    if (input.xdgDataHome && input.xdgDataHome[0] == '/')
        length = std::snprintf(base, sizeof base, "%s", input.xdgDataHome);
    else if (input.home && input.home[0] == '/')
        length = std::snprintf(base, sizeof base, "%s/.local/share",
                               std::strcmp(input.home, "/") == 0 ? "" : input.home);
    else
        return FileFolder::NoHome;
    if (length <= 0 || length >= static_cast<int>(sizeof base) ||
        !joinPath(folder, base, DataFolderName))
        return FileFolder::DataCannotBeMade;

    // A link of another user's would let that user choose where the files go.
    struct stat info;
    if (lstat(folder, &info) == 0 && S_ISLNK(info.st_mode) && info.st_uid != input.uid &&
        info.st_uid != 0)
        return FileFolder::LinkNotYours;
    if (stat(folder, &info) != 0) {
        if (errno != ENOENT || !makeFolders(folder) || stat(folder, &info) != 0)
            return FileFolder::DataCannotBeMade;
    }
    if (!S_ISDIR(info.st_mode))
        return FileFolder::DataNotAFolder;
    if (info.st_uid != input.uid)
        return FileFolder::DataNotYours;
    return keepToOwner(folder, input.uid, FileFolder::DataFolder, narrowed);
}

bool installedPartPath(const char *programDir, InstalledPart part, char (&path)[PATH_MAX])
{
    // <prefix>: the program folder's parent ("" for a program in "/").
    char prefix[PATH_MAX];
    const std::size_t length = std::strlen(programDir);
    if (length >= sizeof prefix)
        return false;
    std::memcpy(prefix, programDir, length + 1);
    char *slash = std::strrchr(prefix, '/');
    if (slash)
        *slash = '\0';

    char beside[PATH_MAX] = {};
    int written = 0;
    switch (part) {
    case InstalledPart::WindowModule:
        if (!joinPath(beside, programDir, WindowModuleName))
            return false;
        written = std::snprintf(path, sizeof path, "%s/lib/tarvolin/%s", prefix, WindowModuleName);
        break;
    case InstalledPart::Manual:
        if (!joinPath(beside, programDir, "manual.html"))
            return false;
        written = std::snprintf(path, sizeof path, "%s/share/doc/tarvolin/manual.html", prefix);
        break;
    case InstalledPart::DefaultEngines:
        written = std::snprintf(path, sizeof path, "%s/share/tarvolin/search.txt", prefix);
        return written > 0 && written < static_cast<int>(sizeof path);
    }
    if (written <= 0 || written >= static_cast<int>(sizeof path) || exists(beside) || !exists(path))
        std::memcpy(path, beside, sizeof path);
    return true;
}

bool copyDefaultEngines(const char *defaultList, const char *folder)
{
    char target[PATH_MAX];
    char temporary[PATH_MAX];
    if (!joinPath(target, folder, "search.txt") ||
        !joinPath(temporary, folder, ".search.txt.XXXXXX"))
        return false;
    if (exists(target))
        return true;
    const int source = open(defaultList, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (source < 0)
        return errno == ENOENT;
    struct stat info;
    if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(source);
        return false;
    }
    const int copy = mkostemp(temporary, O_CLOEXEC);
    if (copy < 0) {
        close(source);
        return false;
    }
    bool written = true;
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            written = got == 0;
            break;
        }
        for (ssize_t done = 0; written && done < got;) {
            const ssize_t put = write(copy, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            written = put > 0;
            done += put > 0 ? put : 0;
        }
        if (!written)
            break;
    }
    close(source);
    written = written && fchmod(copy, 0600) == 0 && fsync(copy) == 0;
    written = close(copy) == 0 && written;
    // A link never replaces: a list another start put there meanwhile stays.
    const bool placed = written && (link(temporary, target) == 0 || errno == EEXIST);
    unlink(temporary);
    return placed;
}

} // namespace Tarvolin
