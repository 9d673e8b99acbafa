#pragma once

#include <QString>
#include <QStringList>

namespace Tarvolin {

// The XKB layout registry: the rules files that list every keyboard layout and its
// variants with their languages, read the way the system's own registry library
// (libxkbregistry) reads them.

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
// Each file is read as a stream, only as far as the answer needs, and nothing of it
// is kept. A file that is missing or not XML is skipped.
QString registryLanguageCode(const QStringList &files, const QString &layout,
                             const QString &variant);

} // namespace Tarvolin
