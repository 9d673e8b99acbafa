#pragma once

#include <QCache>
#include <QFont>
#include <QPointF>
#include <QSize>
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

private:
    // A row's text laid out for drawing, where the style would draw it.
    struct LaidOutText
    {
        QTextLayout layout;
        // From the row's top left corner.
        QPointF offset;
    };
    // What the layout of every row depends on besides its text; a change of any of it
    // makes every kept layout stale.
    struct RowFormat
    {
        const QStyle *style = nullptr;
        QFont font;
        QSize rowSize;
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
                                               const QStyle *style);
    static void drawFocus(QPainter *painter, const QStyleOptionViewItem &option,
                          const QStyle *style);

    mutable RowFormat m_format;
    mutable QCache<QString, LaidOutText> m_texts{CachedCharacters};
    // The last text too long to keep, laid out for the paint that asked for it.
    mutable std::unique_ptr<LaidOutText> m_uncached;
};

} // namespace Tarvolin
