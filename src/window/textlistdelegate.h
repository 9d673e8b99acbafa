// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCache>
#include <QFont>
#include <QHashFunctions>
#include <QImage>
#include <QPointF>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>

class QStyle;

namespace Tarvolin {

// Paints the rows of a text list as Qt's Fusion style does, pixel for pixel, but keeps
// the laid-out text of each row it painted. The style shapes a row's text three times
// on every paint (to size it, to elide it, to draw it); when the history gives way to
// the suggestions and back, every visible row is painted again, and with texts in
// several scripts that shaping was most of the keystroke. A row painted before now
// costs only the drawing of its glyphs. Under any other style, and for a text that
// would span several lines, it leaves the painting to the style.
class TextListDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextListDelegate)

public:
    // The laid-out texts kept, counted in characters drawn: far more rows than two
    // lists show, at a few hundred kilobytes.
    static constexpr qsizetype CachedCharacters = 32768;

    explicit TextListDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Rows as wide as the list, whichever entry comes first: a text too long for the
    // list is cut short at its edge. (With uniform item sizes the style's size of the
    // first entry would set the width of every row, and the list's horizontal scroll
    // range, so that each query cut the texts at another width.)
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Lays out and keeps the text of the row at index as a paint with option would, and
    // has the font engines render its glyphs, so that its first paint costs only their
    // blending.
    void layOutAhead(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // How many texts it has laid out so far, kept or not.
    qsizetype textsLaidOut() const { return m_textsLaidOut; }

private:
    // A row's text laid out for drawing, where the style would draw it.
    struct LaidOutText
    {
        QTextLayout layout;
        // From the row's top left corner.
        QPointF offset;
        // The width of the room it was laid out for, and the text's own. A whole text
        // aligned to the left sits the same in any room: where the room is narrower than
        // the text, it gives its place to the text cut short for that room.
        int roomWidth = 0;
        qreal naturalWidth = 0;
        bool fitsAnyRoom = false;
        bool suits(int width) const { return width == roomWidth || fitsAnyRoom; }
    };
    // What the layout of every row depends on besides its text; a change of any of it
    // makes every kept layout stale.
    struct RowFormat
    {
        const QStyle *style = nullptr;
        QFont font;
        // The room's width is each text's own (LaidOutText::suits).
        int rowHeight = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        Qt::Alignment alignment;
        Qt::TextElideMode elideMode = Qt::ElideRight;
        bool showDecorationSelected = false;
        QStyleOptionViewItem::ViewItemFeatures features;
        QStyleOptionViewItem::Position decorationPosition = QStyleOptionViewItem::Left;
        bool operator==(const RowFormat &) const = default;
    };

    static bool paintsLikeTheStyle(const QStyleOptionViewItem &option, const QStyle *style);
    const LaidOutText &laidOut(const QStyleOptionViewItem &option, const QStyle *style) const;
    static std::unique_ptr<LaidOutText> layOut(const QStyleOptionViewItem &option,
                                               const QRect &room);
    static void layOutLines(QTextLayout &layout, const QStyleOptionViewItem &option, int width);
    // The text cut short for a room of one width.
    struct ElidedKey
    {
        QString text;
        int width = 0;
        bool operator==(const ElidedKey &) const = default;
        friend size_t qHash(const ElidedKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.width);
        }
    };
    template <typename Key>
    static const LaidOutText &keep(QCache<Key, LaidOutText> &cache, const Key &key,
                                   std::unique_ptr<LaidOutText> made,
                                   std::unique_ptr<LaidOutText> &uncached);
    static void drawFocus(QPainter *painter, const QStyleOptionViewItem &option,
                          const QStyle *style);
    void renderGlyphsAhead(const LaidOutText &text, const QStyleOptionViewItem &option) const;

    mutable RowFormat m_format;
    // The whole texts, and the texts cut short, each room width apart.
    mutable QCache<QString, LaidOutText> m_texts{CachedCharacters};
    mutable QCache<ElidedKey, LaidOutText> m_elided{CachedCharacters};
    // The last text too long to keep, laid out for the paint that asked for it.
    mutable std::unique_ptr<LaidOutText> m_uncached;
    mutable std::unique_ptr<LaidOutText> m_uncachedElided;
    mutable qsizetype m_textsLaidOut = 0;
    // Where texts are drawn ahead, a row's size, seen by nobody.
    mutable QImage m_scratchRow;
};

} // namespace Tarvolin
