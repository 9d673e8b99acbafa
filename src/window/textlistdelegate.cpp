#include "window/textlistdelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLine>
#include <QTextOption>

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
                           option.rect.size(),
                           option.direction,
                           option.displayAlignment,
                           option.textElideMode,
                           option.showDecorationSelected,
                           option.features,
                           option.decorationPosition};
    if (!(format == m_format)) {
        m_texts.clear();
        m_format = format;
    }
    if (LaidOutText *kept = m_texts.object(option.text))
        return *kept;
    std::unique_ptr<LaidOutText> made = layOut(option, style);
    const LaidOutText &result = *made;
    // QCache would delete a text costlier than the whole cache as it is inserted.
    const qsizetype cost = std::max<qsizetype>(1, made->layout.text().size());
    if (cost > m_texts.maxCost()) {
        m_uncached = std::move(made);
        return *m_uncached;
    }
    m_texts.insert(option.text, made.release(), cost);
    return result;
}

std::unique_ptr<TextListDelegate::LaidOutText>
TextListDelegate::layOut(const QStyleOptionViewItem &option, const QStyle *style)
{
    const QWidget *widget = option.widget;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = textArea(option, style).adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));

    auto result = std::make_unique<LaidOutText>();
    const auto layOutLines = [&](QTextLayout &layout) {
        layout.setFont(option.font);
        layout.setTextOption(textOption);
        // Otherwise the layout drops its shaped glyphs at endLayout and shapes again
        // at every draw.
        layout.setCacheEnabled(true);
        qreal top = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(textRect.width());
            line.setPosition(QPointF(0, top));
            top += line.height();
        }
        layout.endLayout();
    };

    // The whole text first, to find where it sits in the row and whether it fits.
    QTextLayout &layout = result->layout;
    layout.setText(option.text);
    layOutLines(layout);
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
    if (line.naturalTextWidth() > textRect.width()) {
        // Qt::TextLongestVariant: the text is one text, even where it holds U+009C.
        layout.setText(QFontMetrics(option.font)
                           .elidedText(option.text, option.textElideMode, textRect.width(),
                                       Qt::TextLongestVariant));
        layOutLines(layout);
    }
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
