#include "searchbar/textlistmodel.h"

#include "textfiles/textmatch.h"

namespace Tarvolin {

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
    QStringList upper;
    upper.reserve(texts.size());
    for (const QString &text : std::as_const(texts))
        upper.append(SimpleUpper(text));
    setTexts(std::move(texts), std::move(upper));
}

void TextListModel::setTexts(QStringList texts, QStringList upperTexts)
{
    Q_ASSERT(texts.size() == upperTexts.size());
    beginResetModel();
    texts_ = std::move(texts);
    upper_ = std::move(upperTexts);
    endResetModel();
}

void TextListModel::insertAtTop(const QString &text)
{
    beginInsertRows({}, 0, 0);
    texts_.prepend(text);
    upper_.prepend(SimpleUpper(text));
    endInsertRows();
}

void TextListModel::moveToTop(qsizetype row)
{
    if (row <= 0 || row >= texts_.size())
        return;
    const int from = static_cast<int>(row);
    beginMoveRows({}, from, from, {}, 0);
    texts_.move(row, 0);
    upper_.move(row, 0);
    endMoveRows();
}

void TextListModel::truncate(qsizetype rows)
{
    if (rows >= texts_.size())
        return;
    beginRemoveRows({}, static_cast<int>(rows), static_cast<int>(texts_.size() - 1));
    texts_.resize(rows);
    upper_.resize(rows);
    endRemoveRows();
}

std::pair<QStringList, QStringList> TextListModel::filter(const QString &part) const
{
    std::pair<QStringList, QStringList> found;
    if (part.isEmpty())
        return found;
    const QString upperPart = SimpleUpper(part);
    for (qsizetype row = 0; row < texts_.size(); ++row) {
        if (ContainsUpper(upper_.at(row), upperPart)) {
            found.first.append(texts_.at(row));
            found.second.append(upper_.at(row));
        }
    }
    return found;
}

} // namespace Tarvolin
