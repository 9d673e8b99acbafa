// SPDX-License-Identifier: GPL-3.0-or-later
#include "textfiles/textmatch.h"

#include <iterator>

namespace Tarvolin {

namespace {

// Characters whose simple uppercase form QChar::toUpper misses: it leaves a character
// alone when its full uppercase form has two characters. In the BMP that happens only
// to the Greek letters with ypogegrammeni (iota subscript), whose simple uppercase form
// is the same letter with prosgegrammeni. Each range maps by adding its offset.
struct UpperRange
{
    char16_t first;
    char16_t last;
    char16_t offset;
};
constexpr UpperRange MissedByQtUpper[] = {
    {0x1F80, 0x1F87, 8}, {0x1F90, 0x1F97, 8}, {0x1FA0, 0x1FA7, 8},
    {0x1FB3, 0x1FB3, 9}, {0x1FC3, 0x1FC3, 9}, {0x1FF3, 0x1FF3, 9},
};

// The simple uppercase form of one code unit; QString::toUpper would use the full
// mapping, which turns the sharp s into two letters.
QChar simpleUpperUnit(QChar c)
{
    // Plain ASCII is most of a history; it skips the Unicode tables.
    const char16_t unit = c.unicode();
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? QChar(unit - (u'a' - u'A')) : c;
    if (unit >= MissedByQtUpper[0].first && unit <= std::end(MissedByQtUpper)[-1].last) {
        for (const UpperRange &range : MissedByQtUpper) {
            if (unit >= range.first && unit <= range.last)
                return QChar(char16_t(unit + range.offset));
        }
    }
    return c.toUpper();
}

// True when part occurs in text once each code unit is mapped by upper.
template <typename Map>
bool containsMapped(QStringView text, QStringView part, Map upper)
{
    if (text.isEmpty() || part.isEmpty() || part.size() > text.size())
        return false;
    const QChar first = upper(part[0]);
    const qsizetype last = text.size() - part.size();
    for (qsizetype start = 0; start <= last; ++start) {
        if (upper(text[start]) != first)
            continue;
        qsizetype i = 1;
        while (i < part.size() && upper(text[start + i]) == upper(part[i]))
            ++i;
        if (i == part.size())
            return true;
    }
    return false;
}

} // namespace

bool ContainsText(QStringView text, QStringView part)
{
    return containsMapped(text, part, simpleUpperUnit);
}

QString simpleUpper(QStringView text)
{
    QString upper;
    appendSimpleUpper(upper, text);
    return upper;
}

void appendSimpleUpper(QString &target, QStringView text)
{
    const qsizetype start = target.size();
    target.resize(start + text.size());
    QChar *out = target.data() + start;
    for (const QChar c : text)
        *out++ = simpleUpperUnit(c);
}

bool containsUpper(QStringView upperText, QStringView upperPart)
{
    return containsMapped(upperText, upperPart, [](QChar c) { return c; });
}

qsizetype FindEntry(const QStringList &list, QStringView text)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (QStringView(list[i]).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype separatorPosition(QStringView text, QChar separator)
{
    return text.indexOf(separator) + 1;
}

} // namespace Tarvolin
