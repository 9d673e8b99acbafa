#include "searchbar/textlistmodel.h"

#include "textfiles/textmatch.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tarvolin {
namespace {

bool SameCodeUnits(const char16_t *a, const char16_t *b, qsizetype count)
{
    return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(char16_t)) == 0;
}

// The first position from on where part occurs in text, code unit by code unit, or
// -1. Candidates are found by their first and last code units, eight positions at a
// time where SSE2 is there: the rare full comparisons keep a search of a long
// history well under a millisecond or two.
qsizetype FindCodeUnits(QStringView text, qsizetype from, QStringView part)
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
            if (SameCodeUnits(s + position + 1, p + 1, k - 2))
                return position;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i + k <= n; ++i) {
        if (s[i] == p[0] && s[i + k - 1] == p[k - 1] && SameCodeUnits(s + i + 1, p + 1, k - 2))
            return i;
    }
    return -1;
}

} // namespace

TextListModel::TextListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int TextListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(texts_.size());
}

QVariant TextListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= texts_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return texts_.at(index.row());
    return {};
}

void TextListModel::setTexts(QStringList texts)
{
    qsizetype length = 0;
    for (const QString &text : std::as_const(texts))
        length += text.size();
    QString upper;
    upper.reserve(length);
    QList<qsizetype> ends;
    ends.reserve(texts.size());
    for (const QString &text : std::as_const(texts)) {
        AppendSimpleUpper(upper, text);
        ends.append(upper.size());
    }
    beginResetModel();
    texts_ = std::move(texts);
    upper_ = std::move(upper);
    upperEnds_ = std::move(ends);
    endResetModel();
}

void TextListModel::setMatches(const TextListModel &source, QStringView part)
{
    QStringList texts;
    QString upper;
    QList<qsizetype> ends;
    const qsizetype rows = source.texts_.size();
    if (!part.isEmpty() && rows > 0) {
        const QString upperPart = SimpleUpper(part);
        const QStringView all(source.upper_);
        const auto firstEnd = source.upperEnds_.cbegin();
        qsizetype row = 0;
        qsizetype from = 0;
        while (row < rows) {
            const qsizetype found = FindCodeUnits(all, from, upperPart);
            if (found < 0)
                break;
            // The entry the match starts in. A match that runs on into the next entry
            // means that this entry does not hold part: it is the leftmost one.
            row = std::upper_bound(firstEnd + row, source.upperEnds_.cend(), found) - firstEnd;
            const qsizetype start = source.upperStart(row);
            const qsizetype end = source.upperEnds_.at(row);
            if (found + upperPart.size() <= end) {
                texts.append(source.texts_.at(row));
                upper.append(all.sliced(start, end - start));
                ends.append(upper.size());
            }
            from = end;
            ++row;
        }
    }
    beginResetModel();
    texts_ = std::move(texts);
    upper_ = std::move(upper);
    upperEnds_ = std::move(ends);
    endResetModel();
}

void TextListModel::insertAtTop(const QString &text)
{
    const QString upper = SimpleUpper(text);
    beginInsertRows({}, 0, 0);
    texts_.prepend(text);
    upper_.prepend(upper);
    for (qsizetype &end : upperEnds_)
        end += upper.size();
    upperEnds_.prepend(upper.size());
    endInsertRows();
}

void TextListModel::moveToTop(qsizetype row)
{
    if (row <= 0 || row >= texts_.size())
        return;
    const qsizetype start = upperStart(row);
    const qsizetype end = upperEnds_.at(row);
    const qsizetype length = end - start;
    const int from = static_cast<int>(row);
    beginMoveRows({}, from, from, {}, 0);
    texts_.move(row, 0);
    // The entries above move down by one block: a plain copy, unlike std::rotate.
    const QString moved = upper_.sliced(start, length);
    QChar *data = upper_.data();
    std::copy_backward(data, data + start, data + end);
    std::copy(moved.cbegin(), moved.cend(), data);
    for (qsizetype i = 0; i < row; ++i)
        upperEnds_[i] += length;
    upperEnds_.move(row, 0);
    upperEnds_[0] = length;
    endMoveRows();
}

void TextListModel::truncate(qsizetype rows)
{
    if (rows >= texts_.size())
        return;
    rows = std::max<qsizetype>(rows, 0);
    beginRemoveRows({}, static_cast<int>(rows), static_cast<int>(texts_.size() - 1));
    texts_.resize(rows);
    upper_.truncate(upperStart(rows));
    upperEnds_.resize(rows);
    endRemoveRows();
}

} // namespace Tarvolin
