// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

namespace Tarvolin {

// The texts of a list box (the history, the suggestions), newest first. It keeps
// the simple upper-case forms of all entries in step with the entries, one after
// another in a single buffer, so that filtering a long history by containment is
// one pass over contiguous memory and allocates nothing per entry. Each list keeps its
// latest searches of the history as it stands: typing on searches only the entries
// of the shorter part, deleting finds the part searched a moment ago.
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

    QStringList texts() const;
    qsizetype size() const { return m_matching ? m_matchRows.size() : m_texts.size(); }
    QString at(qsizetype row) const { return m_texts.at(m_matching ? m_matchRows.at(row) : row); }

    // Replaces every entry at once.
    void setTexts(QStringList texts);
    // Replaces every entry with the entries of source that contain part
    // (ContainsText), in the source's order.
    // The model then shares the source's list as it is and keeps the rows of the
    // matches: copying thousands of texts would touch each one's memory, most of
    // a wide keystroke. A later change to the source leaves these entries as they
    // were. Upper-case forms of the matches are made only when they are searched.
    void setMatches(const TextListModel &source, QStringView part);
    void insertAtTop(const QString &text);
    void moveToTop(qsizetype row);
    // Removes every entry from row on.
    void truncate(qsizetype rows);
    // Removes every entry equal to text, letter case counting, each as a removal of its
    // row; returns how many went.
    qsizetype removeAll(const QString &text);

private:
    // Turns the rows of matches into a list of entries of its own.
    void ownEntries();
    qsizetype upperStart(qsizetype row) const { return row == 0 ? 0 : m_upperEnds.at(row - 1); }
    // Makes the upper-case forms of every entry, unless they are there.
    void makeUpperForms() const;
    // A search of this model's that may serve again: the rows of source's entries, in
    // the state numbered generation, that hold upperPart.
    struct Search
    {
        const TextListModel *source = nullptr;
        quint64 generation = 0;
        QString upperPart;
        QList<qsizetype> rows;
    };
    static constexpr qsizetype KeptSearches = 8;
    static constexpr qsizetype RememberedPartLength = 1024;

    // The rows of source's entries that hold upperPart, in order: from a search kept,
    // among the rows of a kept search for a part that upperPart holds, or by one scan
    // of the whole buffer.
    QList<qsizetype> findRows(const TextListModel &source, const QString &upperPart);
    void remember(Search search);
    static QList<qsizetype> findAll(const TextListModel &source, QStringView upperPart);
    static QList<qsizetype> findAmong(const TextListModel &source, QStringView upperPart,
                                      const QList<qsizetype> &candidates);
    // Whether the upper-case form of entry row holds upperPart.
    bool upperHolds(qsizetype row, QStringView upperPart) const;

    // The entries; while m_matching, the source's entries at the last setMatches, and
    // the entries of this model are those at m_matchRows.
    QStringList m_texts;
    QList<qsizetype> m_matchRows;
    bool m_matching = false;
    // The simpleUpper form of every entry, with nothing between them; entry i's form
    // ends at m_upperEnds[i]. Both are empty until made when m_upperMade is false.
    mutable QString m_upperTexts;
    mutable QList<qsizetype> m_upperEnds;
    // The number of the entries' present state, new at every change.
    quint64 m_generation = 0;
    // The latest searches made by this model, oldest first, of one source's state.
    QList<Search> m_searches;
    mutable bool m_upperMade = true;
};

} // namespace Tarvolin
