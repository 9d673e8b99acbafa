// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Tarvolin {

// The XKB layout registry: the rules files that list every keyboard layout and its
// variants with their languages, read the way the system's own registry library
// (libxkbregistry) reads them.
//
// Two of these files sit in the user's own folders, where anything may stand in their
// place; the start-up waits for the answer, so a file is read only within these bounds.

// The system's registry is a quarter of a megabyte (evdev.xml of xkeyboard-config 2.35:
// 247 KB, its extras 57 KB), and grows by a few kilobytes a year. Sixteen times that
// leaves room for any copy with layouts of the user's own, and reading and parsing it
// still takes only tens of milliseconds. A larger file is skipped unread.
inline constexpr qint64 MaxRegistryFileBytes = 4 * 1024 * 1024;
// Elements nest eight deep in a registry (root, layoutList, layout, variantList,
// variant, configItem, languageList, iso639Id). A document whose elements nest deeper
// than this, the root counting as one, is skipped as soon as the reader gets there.
inline constexpr int MaxRegistryDepth = 32;

// The registry files in the order in which they are read: for each XKB include path,
// from the last to the first (the system's keyboard data first, the user's own files
// last), its rules/evdev.xml and then its rules/evdev.extras.xml. Files that do not
// exist are left to the reader.
QStringList layoutRegistryFiles();

// The first ISO 639 code ("eng", "deu") that the registry lists for a layout, or for
// one of its variants when that variant lists a language of its own; empty when there
// is none, the layout is unknown or no file can be read. The first layout of a name
// gives the layout's languages, the first variant of a name under any layout of that
// name gives the variant's; codes that are not three letters long do not count.
// The files are read one after the other until the answer is complete, and each file
// only as far as the answer needs; nothing of them is kept.
// A file counts for nothing when it is missing, is no regular file (checked on what was
// opened, which never waits: a FIFO is refused, not read), is larger than
// MaxRegistryFileBytes, or is no well-formed registry as far as it is read: not XML,
// another root element, nested deeper than MaxRegistryDepth, or declaring or using an
// entity of its own. Entities are never expanded and no DTD or other file it names is
// ever read.
QString registryLanguageCode(const QStringList &files, const QString &layout,
                             const QString &variant);

// The same look-up over the documents of registry files already read, in the order of
// the files; a document larger than MaxRegistryFileBytes counts for nothing.
QString registryDocumentsLanguageCode(const QList<QByteArray> &documents, const QString &layout,
                                      const QString &variant);

} // namespace Tarvolin
