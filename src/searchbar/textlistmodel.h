#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace Tarvolin {

// The texts of a list box (the history, the suggestions), newest first. It keeps
// the simple upper-case form of every entry in step with the entries, so that
// filtering a long history by containment allocates nothing per entry.
class TextListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextListModel)

public:
    explicit TextListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const QStringList &texts() const { return texts_; }
    qsizetype size() const { return texts_.size(); }
    QString at(qsizetype row) const { return texts_.at(row); }

    // Replaces every entry at once.
    void setTexts(QStringList texts);
    void setTexts(QStringList texts, QStringList upperTexts);
    void insertAtTop(const QString &text);
    void moveToTop(qsizetype row);
    // Removes every entry from row on.
    void truncate(qsizetype rows);

    // The entries that contain part (ContainsText), in list order, with their
    // upper-case forms.
    std::pair<QStringList, QStringList> filter(const QString &part) const;

private:
    QStringList texts_;
    QStringList upper_;
};

} // namespace Tarvolin
