// SPDX-License-Identifier: GPL-3.0-or-later
#include "searchbar/textlistmodel.h"

#include "textfiles/textmatch.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tarvolin {
namespace {

bool sameCodeUnits(const char16_t *a, const char16_t *b, qsizetype count)
{
    return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(char16_t)) == 0;
}

// The first position from on where part occurs in text, code unit by code unit, or
// -1. Candidates are found by their first and last code units, eight positions at a
// time where SSE2 is there: the rare full comparisons keep a search of a long
// history well under a millisecond or two.
qsizetype findCodeUnits(QStringView text, qsizetype from, QStringView part)
{
    const qsizetype n = text.size();
    const qsizetype k = part.size();
    if (k == 1)
        return text.indexOf(part.front(), from);
    const char16_t *s = text.utf16();
    const char16_t *p = part.utf16();
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(static_cast<short>(p[0]));
    const __m128i last = _mm_set1_epi16(static_cast<short>(p[k - 1]));
    for (; i + 8 + k - 1 <= n; i += 8) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + k - 1));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi16(starts, first), _mm_cmpeq_epi16(ends, last))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            const qsizetype position = i + bit / 2;
            if (sameCodeUnits(s + position + 1, p + 1, k - 2))
                return position;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i + k <= n; ++i) {
        if (s[i] == p[0] && s[i + k - 1] == p[k - 1] && sameCodeUnits(s + i + 1, p + 1, k - 2))
            return i;
    }
    return -1;
}

// The start of an entry that a list shows; never half a surrogate pair.
QString displayedStart(const QString &text)
{
    qsizetype length = TextListModel::DisplayedLength;
    if (text.size() <= length)
        return text;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

// The upper-case forms of texts, one after another, and where each one ends.
void appendUpperForms(const QStringList &texts, QString &upper, QList<qsizetype> &ends)
{
    qsizetype length = 0;
    for (const QString &text : texts)
        length += text.size();
    upper.reserve(length);
    ends.reserve(texts.size());
    for (const QString &text : texts) {
        appendSimpleUpper(upper, text);
        ends.append(upper.size());
    }
}

// Every change of every model takes the next number, so that a number names one state
// of one model's entries for as long as the program runs.
quint64 lastGeneration = 0;

} // namespace

TextListModel::TextListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int TextListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(size());
}

QVariant TextListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= size())
        return {};
    // No tooltip: an entry is plain text, and a tooltip would render it as rich text.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return displayedStart(at(index.row()));
    return {};
}

QStringList TextListModel::texts() const
{
    if (!m_matching)
        return m_texts;
    QStringList entries;
    entries.reserve(m_matchRows.size());
    for (const qsizetype row : m_matchRows)
        entries.append(m_texts.at(row));
    return entries;
}

void TextListModel::ownEntries()
{
    if (!m_matching)
        return;
    m_texts = texts();
    m_matchRows.clear();
    m_matching = false;
}

void TextListModel::setTexts(QStringList texts)
{
    QString upper;
    QList<qsizetype> ends;
    appendUpperForms(texts, upper, ends);
    beginResetModel();
    m_texts = std::move(texts);
    m_matchRows.clear();
    m_matching = false;
    m_upperTexts = std::move(upper);
    m_upperEnds = std::move(ends);
    m_upperMade = true;
    m_generation = ++lastGeneration;
    endResetModel();
}

void TextListModel::makeUpperForms() const
{
    if (m_upperMade)
        return;
    appendUpperForms(m_texts, m_upperTexts, m_upperEnds);
    m_upperMade = true;
}

void TextListModel::setMatches(const TextListModel &source, QStringView part)
{
    if (&source == this || source.m_matching) {
        TextListModel entries;
        entries.setTexts(source.texts());
        setMatches(entries, part);
        return;
    }
    source.makeUpperForms();
    QList<qsizetype> rows = findRows(source, simpleUpper(part));
    beginResetModel();
    // Shared, not copied.
    m_texts = source.m_texts;
    m_matchRows = std::move(rows);
    m_matching = true;
    m_upperTexts.clear();
    m_upperEnds.clear();
    m_upperMade = false;
    m_generation = ++lastGeneration;
    endResetModel();
}

QList<qsizetype> TextListModel::findRows(const TextListModel &source, const QString &upperPart)
{
    if (upperPart.isEmpty() || source.m_texts.isEmpty())
        return {};
    // Typing on extends the part: its entries are among those of the shorter part.
    // Deleting goes back to a part searched a moment ago.
    const Search *narrowest = nullptr;
    for (const Search &search : m_searches) {
        if (search.source != &source || search.generation != source.m_generation)
            continue;
        if (search.upperPart == upperPart)
            return search.rows;
        if (upperPart.contains(search.upperPart) &&
            (!narrowest || search.rows.size() < narrowest->rows.size()))
            narrowest = &search;
    }
    QList<qsizetype> rows;
    if (narrowest)
        rows = findAmong(source, upperPart, narrowest->rows);
    else
        rows = findAll(source, upperPart);
    // A part of pasted pages is seldom typed on, and each kept copy would be as long.
    if (upperPart.size() <= RememberedPartLength)
        remember({&source, source.m_generation, upperPart, rows});
    return rows;
}

void TextListModel::remember(Search search)
{
    // Only searches of the source as it stands now can be used again.
    m_searches.removeIf([&search](const Search &kept) {
        return kept.source != search.source || kept.generation != search.generation;
    });
    // A few parts, and rows for all the source's entries twice over at most.
    const qsizetype bound = 2 * std::max<qsizetype>(search.source->m_texts.size(), 1);
    m_searches.append(std::move(search));
    qsizetype kept = 0;
    for (const Search &each : m_searches)
        kept += each.rows.size();
    while (m_searches.size() > 1 && (m_searches.size() > KeptSearches || kept > bound)) {
        kept -= m_searches.first().rows.size();
        m_searches.removeFirst();
    }
}

QList<qsizetype> TextListModel::findAll(const TextListModel &source, QStringView upperPart)
{
    QList<qsizetype> found;
    const qsizetype rows = source.m_texts.size();
    const QStringView all(source.m_upperTexts);
    const auto firstEnd = source.m_upperEnds.cbegin();
    qsizetype row = 0;
    qsizetype from = 0;
    while (row < rows) {
        const qsizetype match = findCodeUnits(all, from, upperPart);
        if (match < 0)
            break;
        // The entry the match starts in. A match that runs on into the next entry
        // means that this entry does not hold part: it is the leftmost one.
        row = std::upper_bound(firstEnd + row, source.m_upperEnds.cend(), match) - firstEnd;
        const qsizetype end = source.m_upperEnds.at(row);
        if (match + upperPart.size() <= end)
            found.append(row);
        from = end;
        ++row;
    }
    return found;
}

QList<qsizetype> TextListModel::findAmong(const TextListModel &source, QStringView upperPart,
                                          const QList<qsizetype> &candidates)
{
    QList<qsizetype> found;
    for (const qsizetype row : candidates) {
        if (source.upperHolds(row, upperPart))
            found.append(row);
    }
    return found;
}

bool TextListModel::upperHolds(qsizetype row, QStringView upperPart) const
{
    const qsizetype start = upperStart(row);
    return findCodeUnits(QStringView(m_upperTexts).sliced(start, m_upperEnds.at(row) - start), 0,
                         upperPart) >= 0;
}

void TextListModel::insertAtTop(const QString &text)
{
    ownEntries();
    m_generation = ++lastGeneration;
    beginInsertRows({}, 0, 0);
    m_texts.prepend(text);
    if (m_upperMade) {
        const QString upper = simpleUpper(text);
        m_upperTexts.prepend(upper);
        for (qsizetype &end : m_upperEnds)
            end += upper.size();
        m_upperEnds.prepend(upper.size());
    }
    endInsertRows();
}

void TextListModel::moveToTop(qsizetype row)
{
    if (row <= 0 || row >= size())
        return;
    ownEntries();
    m_generation = ++lastGeneration;
    if (!m_upperMade) {
        const int from = static_cast<int>(row);
        beginMoveRows({}, from, from, {}, 0);
        m_texts.move(row, 0);
        endMoveRows();
        return;
    }
    const qsizetype start = upperStart(row);
    const qsizetype end = m_upperEnds.at(row);
    const qsizetype length = end - start;
    const int from = static_cast<int>(row);
    beginMoveRows({}, from, from, {}, 0);
    m_texts.move(row, 0);
    // The entries above move down by one block: a plain copy, unlike std::rotate.
    const QString moved = m_upperTexts.sliced(start, length);
    QChar *data = m_upperTexts.data();
    std::copy_backward(data, data + start, data + end);
    std::copy(moved.cbegin(), moved.cend(), data);
    for (qsizetype i = 0; i < row; ++i)
        m_upperEnds[i] += length;
    m_upperEnds.move(row, 0);
    m_upperEnds[0] = length;
    endMoveRows();
}

void TextListModel::truncate(qsizetype rows)
{
    if (rows >= size())
        return;
    ownEntries();
    m_generation = ++lastGeneration;
    rows = std::max<qsizetype>(rows, 0);
    beginRemoveRows({}, static_cast<int>(rows), static_cast<int>(m_texts.size() - 1));
    if (m_upperMade) {
        m_upperTexts.truncate(upperStart(rows));
        m_upperEnds.resize(rows);
    }
    m_texts.resize(rows);
    endRemoveRows();
}

qsizetype TextListModel::removeAll(const QString &text)
{
    QList<qsizetype> rows;
    for (qsizetype row = 0; row < size(); ++row) {
        if (at(row) == text)
            rows.append(row);
    }
    if (rows.isEmpty())
        return 0;
    ownEntries();
    m_generation = ++lastGeneration;
    // From the last, so that the rows still to go keep their numbers.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const qsizetype row = *it;
        beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
        if (m_upperMade) {
            const qsizetype start = upperStart(row);
            const qsizetype length = m_upperEnds.at(row) - start;
            m_upperTexts.remove(start, length);
            m_upperEnds.removeAt(row);
            for (qsizetype i = row; i < m_upperEnds.size(); ++i)
                m_upperEnds[i] -= length;
        }
        m_texts.removeAt(row);
        endRemoveRows();
    }
    return rows.size();
}

} // namespace Tarvolin
