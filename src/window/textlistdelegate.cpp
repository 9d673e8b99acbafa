// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/textlistdelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLine>
#include <QTextOption>
#include <QWidget>

namespace Tarvolin {

namespace {

// The colour group the style draws a row's text in.
QPalette::ColorGroup textColorGroup(const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

// Where the style puts a row's text. A list row with neither check box nor icon, its
// selection drawn across the row as Fusion draws it, gives its text the whole row:
// asking the style would lay the text out once more only to measure it.
QRect textArea(const QStyleOptionViewItem &option, const QStyle *style)
{
    const bool besideDecoration = option.decorationPosition == QStyleOptionViewItem::Left ||
                                  option.decorationPosition == QStyleOptionViewItem::Right;
    if (option.showDecorationSelected && besideDecoration)
        return option.rect;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget);
}

// The room the style gives a row's text: its area less the focus frame's margins.
QRect textRoom(const QStyleOptionViewItem &option, const QStyle *style)
{
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    return textArea(option, style).adjusted(margin, 0, -margin, 0);
}

} // namespace

TextListDelegate::TextListDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

void TextListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const QWidget *widget = row.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    if (!paintsLikeTheStyle(row, style)) {
        style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
        return;
    }
    const LaidOutText *text = row.text.isEmpty() ? nullptr : &laidOut(row, style);
    if (text && text->layout.lineCount() != 1) {
        // A text of several lines, or one the style would not draw whole: the style's
        // own way, whatever it does.
        style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
        return;
    }

    // The steps of the style's own item painting, in its order: the background, the
    // text, the focus frame, all clipped to the row.
    painter->save();
    painter->setClipRegion(painter->hasClipping() ? painter->clipRegion() & row.rect
                                                  : QRegion(row.rect));
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &row, painter, widget);
    if (text) {
        const QPalette::ColorRole role =
            row.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
        painter->setPen(row.palette.color(textColorGroup(row), role));
        text->layout.draw(painter, QPointF(row.rect.topLeft()) + text->offset);
    }
    if (row.state & QStyle::State_HasFocus)
        drawFocus(painter, row, style);
    painter->restore();
}

QSize TextListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {0, QStyledItemDelegate::sizeHint(option, index).height()};
}

void TextListDelegate::layOutAhead(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const QStyle *style = row.widget ? row.widget->style() : QApplication::style();
    if (!paintsLikeTheStyle(row, style) || row.text.isEmpty())
        return;
    const qsizetype laidOutBefore = m_textsLaidOut;
    const LaidOutText &text = laidOut(row, style);
    // A text kept already was drawn once, ahead or on the screen.
    if (m_textsLaidOut != laidOutBefore && text.layout.lineCount() == 1)
        renderGlyphsAhead(text, row);
}

// The raster engine keeps every glyph it rendered, for any image it paints on; a row
// drawn here first costs, when it shows, only blending glyphs rendered already.
void TextListDelegate::renderGlyphsAhead(const LaidOutText &text,
                                         const QStyleOptionViewItem &option) const
{
    const qreal ratio =
        option.widget ? option.widget->devicePixelRatioF() : qApp->devicePixelRatio();
    const QSize size = (QSizeF(option.rect.size()) * ratio).toSize();
    if (size.isEmpty())
        return;
    if (m_scratchRow.size() != size || m_scratchRow.devicePixelRatio() != ratio) {
        // The format of a window's back buffer, from which the engine picks the glyphs'.
        m_scratchRow = QImage(size, QImage::Format_RGB32);
        m_scratchRow.setDevicePixelRatio(ratio);
        // Blending reads the pixels under each glyph.
        m_scratchRow.fill(Qt::white);
    }
    QPainter painter(&m_scratchRow);
    text.layout.draw(&painter, text.offset);
}

bool TextListDelegate::paintsLikeTheStyle(const QStyleOptionViewItem &option, const QStyle *style)
{
    // Fusion paints items with the common style's code, which this follows; Fusion
    // under a proxy or a style sheet may not.
    static const QByteArray fusion = QByteArrayLiteral("QFusionStyle");
    if (!style || style->metaObject()->className() != fusion)
        return false;
    const auto others = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                        QStyleOptionViewItem::HasDecoration;
    return !(option.features & others) && !(option.state & QStyle::State_Editing) &&
           option.icon.isNull();
}

const TextListDelegate::LaidOutText &TextListDelegate::laidOut(const QStyleOptionViewItem &option,
                                                               const QStyle *style) const
{
    const RowFormat format{style,
                           option.font,
                           option.rect.height(),
                           option.direction,
                           option.displayAlignment,
                           option.textElideMode,
                           option.showDecorationSelected,
                           option.features,
                           option.decorationPosition};
    if (!(format == m_format)) {
        m_texts.clear();
        m_elided.clear();
        m_format = format;
    }
    const QRect room = textRoom(option, style);
    const LaidOutText *whole = m_texts.object(option.text);
    if (!whole || !whole->suits(room.width())) {
        whole = &keep(m_texts, option.text, layOut(option, room), m_uncached);
        ++m_textsLaidOut;
    }
    if (whole->layout.lineCount() != 1 || whole->naturalWidth <= room.width())
        return *whole;
    // Too wide for the room: the text cut short with an ellipsis, kept for this width.
    const ElidedKey key{option.text, room.width()};
    if (const LaidOutText *kept = m_elided.object(key))
        return *kept;
    auto elided = std::make_unique<LaidOutText>();
    elided->offset = whole->offset;
    elided->roomWidth = room.width();
    // Qt::TextLongestVariant: the text is one text, even where it holds U+009C.
    elided->layout.setText(
        QFontMetrics(option.font)
            .elidedText(option.text, option.textElideMode, room.width(), Qt::TextLongestVariant));
    layOutLines(elided->layout, option, room.width());
    elided->naturalWidth = elided->layout.lineAt(0).naturalTextWidth();
    ++m_textsLaidOut;
    return keep(m_elided, key, std::move(elided), m_uncachedElided);
}

template <typename Key>
const TextListDelegate::LaidOutText &
TextListDelegate::keep(QCache<Key, LaidOutText> &cache, const Key &key,
                       std::unique_ptr<LaidOutText> made, std::unique_ptr<LaidOutText> &uncached)
{
    // QCache would delete a text costlier than the whole cache as it is inserted.
    const qsizetype cost = std::max<qsizetype>(1, made->layout.text().size());
    if (cost > cache.maxCost()) {
        uncached = std::move(made);
        return *uncached;
    }
    const LaidOutText &result = *made;
    cache.insert(key, made.release(), cost);
    return result;
}

void TextListDelegate::layOutLines(QTextLayout &layout, const QStyleOptionViewItem &option,
                                   int width)
{
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    layout.setFont(option.font);
    layout.setTextOption(textOption);
    // Otherwise the layout drops its shaped glyphs at endLayout and shapes again at every
    // draw.
    layout.setCacheEnabled(true);
    qreal top = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();
}

// The whole text, to find where it sits in the row and whether it fits.
std::unique_ptr<TextListDelegate::LaidOutText>
TextListDelegate::layOut(const QStyleOptionViewItem &option, const QRect &textRect)
{
    auto result = std::make_unique<LaidOutText>();
    result->roomWidth = textRect.width();
    QTextLayout &layout = result->layout;
    layout.setText(option.text);
    layOutLines(layout, option, textRect.width());
    if (layout.lineCount() != 1)
        return result;
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                             layout.boundingRect().size().toSize(), textRect);
    const QTextLine line = layout.lineAt(0);
    if (line.height() + placed.top() <= textRect.top()) {
        // Above the row: the style draws nothing of it, and so leaves it to the style.
        layout.clearLayout();
        return result;
    }
    result->offset = QPointF(textRect.x(), placed.top()) - QPointF(option.rect.topLeft());
    result->naturalWidth = line.naturalTextWidth();
    // Left of the room, whatever its width (visualAlignment adds Qt::AlignAbsolute).
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(option.direction, option.displayAlignment) &
        (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
    result->fitsAnyRoom = horizontal == Qt::AlignLeft;
    return result;
}

void TextListDelegate::drawFocus(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QStyle *style)
{
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, option.widget);
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    focus.backgroundColor = option.palette.color(
        group, option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
}

} // namespace Tarvolin
