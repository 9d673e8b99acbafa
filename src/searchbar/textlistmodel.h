#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

namespace Tarvolin {

// The texts of a list box (the history, the suggestions), newest first. It keeps
// the simple upper-case forms of all entries in step with the entries, one after
// another in a single buffer, so that filtering a long history by containment is
// one pass over contiguous memory and allocates nothing per entry.
class TextListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextListModel)

public:
    // The lists show at most this many characters of an entry: more than any screen
    // holds, so that an entry of megabytes is laid out and painted like a short one.
    // The entry itself stays whole.
    static constexpr qsizetype DisplayedLength = 4096;

    explicit TextListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const QStringList &texts() const { return m_texts; }
    qsizetype size() const { return m_texts.size(); }
    QString at(qsizetype row) const { return m_texts.at(row); }

    // Replaces every entry at once.
    void setTexts(QStringList texts);
    // Replaces every entry with the entries of source that contain part
    // (ContainsText), in the source's order. The upper-case forms of the matches are
    // left to be made when first needed: the suggestions are shown, not searched.
    void setMatches(const TextListModel &source, QStringView part);
    void insertAtTop(const QString &text);
    void moveToTop(qsizetype row);
    // Removes every entry from row on.
    void truncate(qsizetype rows);

private:
    qsizetype upperStart(qsizetype row) const { return row == 0 ? 0 : m_upperEnds.at(row - 1); }
    // Makes the upper-case forms of every entry, unless they are there.
    void makeUpperForms() const;

    QStringList m_texts;
    // The simpleUpper form of every entry, with nothing between them; entry i's form
    // ends at m_upperEnds[i]. Both are empty until made when m_upperMade is false.
    mutable QString m_upperTexts;
    mutable QList<qsizetype> m_upperEnds;
    mutable bool m_upperMade = true;
};

} // namespace Tarvolin
