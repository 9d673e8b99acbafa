/*
 * Provides the window's panels, query box, list editor and list box, and lets a widget carry a
 * colour or font of its own. Own values are kept as dynamic properties, from which the palette is
 * rebuilt at each colour change; a missing property means that the parent's value shows through.
 * The controls turn Qt's mouse and key events into signals, and where a base class handles the
 * event too, the order of the two decides what a handler sees. Pasted and dropped text passes
 * through insertSingleLine, with a validator behind it.
 */
#include "app/controls.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextDocument>
#include <QValidator>

#include <limits>
#include <memory>

namespace Tarvolin {
namespace {

constexpr char ColorProperty[] = "tarvolinColor";
constexpr char FontColorProperty[] = "tarvolinFontColor";
constexpr char FontFamilyProperty[] = "tarvolinFontFamily";
constexpr char FontSizeProperty[] = "tarvolinFontPixelSize";

constexpr QPalette::ColorGroup ColorGroups[] = {QPalette::Active, QPalette::Inactive,
                                                QPalette::Disabled};

std::optional<TColor> colorProperty(const QWidget *control, const char *name)
{
    const QVariant value = control->property(name);
    // Tests for presence, not for a value, so a colour stored as 0 still counts as the control's
    // own.
    if (!value.isValid())
        return std::nullopt;
    return static_cast<TColor>(value.toInt());
}

// Builds the control's palette from its own values only, so that every role it
// does not set is resolved from its parent.
void applyOwnPalette(QWidget *control)
{
    // setPalette replaces the whole palette, so both own colours are read again each time;
    // otherwise setting the font colour would lose the background.
    QPalette palette;
    const auto setRoles = [&palette](const QColor &color,
                                     std::initializer_list<QPalette::ColorRole> roles) {
        // Filling every group keeps the colours the same when the window is inactive or the
        // control disabled.
        for (QPalette::ColorGroup group : ColorGroups) {
            for (QPalette::ColorRole role : roles)
                palette.setColor(group, role, color);
        }
    };
    if (const auto color = colorProperty(control, ColorProperty))
        setRoles(ToQColor(*color), {QPalette::Window, QPalette::Base, QPalette::Button});
    if (const auto color = colorProperty(control, FontColorProperty))
        setRoles(ToQColor(*color), {QPalette::WindowText, QPalette::Text, QPalette::ButtonText});
    control->setPalette(palette);
}

// Stops at the first CR or LF: "ab\r\ncd" gives "ab", and a text that starts with a break gives an
// empty string.
QString firstLine(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    return text.left(end);
}

// Keeps line breaks and NULs out of the query box, whatever path the text takes.
class SingleLineValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    // Cleans the text instead of refusing it, so the answer is Acceptable in every case. With
    // "a\r\nb" and the cursor at 4, two characters go and the cursor ends at 2.
    State validate(QString &input, int &pos) const override
    {
        qsizetype removedBeforeCursor = 0;
        // Runs from the end, so a removal doesn't shift the characters still to be checked.
        for (qsizetype i = input.size() - 1; i >= 0; --i) {
            const QChar c = input[i];
            if (c == u'\r' || c == u'\n' || c == QChar::Null) {
                input.remove(i, 1);
                // Compares with the cursor's original position, which is why pos is corrected only
                // after the loop.
                if (i < pos)
                    ++removedBeforeCursor;
            }
        }
        pos -= static_cast<int>(removedBeforeCursor);
        return Acceptable;
    }
};

} // namespace

void SetOwnColor(QWidget *control, std::optional<TColor> color)
{
    // An empty optional becomes an invalid QVariant, which removes the property and with it the
    // own colour.
    control->setProperty(ColorProperty, color ? QVariant(*color) : QVariant());
    applyOwnPalette(control);
}

std::optional<TColor> OwnColor(const QWidget *control)
{
    return colorProperty(control, ColorProperty);
}

void SetOwnFontColor(QWidget *control, std::optional<TColor> color)
{
    control->setProperty(FontColorProperty, color ? QVariant(*color) : QVariant());
    applyOwnPalette(control);
}

std::optional<TColor> OwnFontColor(const QWidget *control)
{
    return colorProperty(control, FontColorProperty);
}

void SetOwnFont(QWidget *control, const FontSpec &spec)
{
    control->setProperty(FontFamilyProperty, spec.family);
    control->setProperty(FontSizeProperty, spec.pixelSize);
    // Starts from a blank font, so that only family and size are the control's own; weight, style
    // and the rest still come from the parent.
    QFont font;
    font.setFamilies({spec.family});
    font.setPixelSize(spec.pixelSize);
    control->setFont(font);
}

std::optional<FontSpec> OwnFont(const QWidget *control)
{
    // Reads the stored values, since font() would also report what was inherited. The size
    // property alone tells whether an own font was set.
    const QVariant size = control->property(FontSizeProperty);
    if (!size.isValid())
        return std::nullopt;
    return FontSpec{control->property(FontFamilyProperty).toString(), size.toInt()};
}

TPanel::TPanel(QWidget *parent)
    : QWidget(parent)
{
    // Qt fills the background from the palette before paintEvent runs, which therefore draws only
    // the caption.
    setAutoFillBackground(true);
    // A click on a panel leaves the keyboard focus where it was, for instance in the query box.
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::setCaption(const QString &caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    update();
}

void TPanel::setShowsCaption(bool shows)
{
    showsCaption_ = shows;
    update();
}

void TPanel::paintEvent(QPaintEvent *)
{
    if (!showsCaption_ || caption_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void TPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Global coordinates stay meaningful when a handler moves the panel or its window during a
    // drag.
    emit mouseDown(event->button(), event->globalPosition().toPoint());
}

void TPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a double-click as this event instead of a press, so without
    // this a fast second click would be lost.
    mousePressEvent(event);
}

void TPanel::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    emit mouseMove(event->globalPosition().toPoint());
}

void TPanel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    emit mouseUp(event->button(), event->globalPosition().toPoint());
}

void TPanel::enterEvent(QEnterEvent *)
{
    emit mouseEnter();
}

void TPanel::leaveEvent(QEvent *)
{
    emit mouseLeave();
}

TEngineButton::TEngineButton(QWidget *parent, const QColor &stripColor)
    : TPanel(parent)
    , stripColor_(stripColor)
{}

void TEngineButton::paintEvent(QPaintEvent *event)
{
    // The panel's painter is finished when this call returns, which matters because a widget can
    // have only one active painter. The strips then lie over the caption.
    TPanel::paintEvent(event);
    QPainter painter(this);
    // At 100 x 50 the bottom strip starts at y 48 and the right one at x 98.
    painter.fillRect(QRect(0, height() - StripWidth, width(), StripWidth), stripColor_);
    painter.fillRect(QRect(width() - StripWidth, 0, StripWidth, height()), stripColor_);
}

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    // QLineEdit otherwise cuts text off at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new SingleLineValidator(this));
}

void TEdit::pasteFromClipboard()
{
    insertSingleLine(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

void TEdit::insertSingleLine(const QString &text)
{
    const QString line = firstLine(text);
    // insert() also deletes the selection, so an empty first line still has an effect when text is
    // selected: the selection goes and nothing replaces it.
    if (line.isEmpty() && !hasSelectedText())
        return;
    insert(line);
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    // Sent first, so a handler still sees the text as it was before this key.
    emit keyDown(event->key());
    // Caught here because QLineEdit's own paste would take the text after the first line break
    // too. In a read-only box the key is used up without effect.
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly())
            pasteFromClipboard();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::keyReleaseEvent(QKeyEvent *event)
{
    emit keyUp(event->key(), event->nativeVirtualKey());
    QLineEdit::keyReleaseEvent(event);
}

void TEdit::mousePressEvent(QMouseEvent *event)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        // X11's middle-button paste, held to the same single-line rule.
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        insertSingleLine(clipboard->text(QClipboard::Selection));
        event->accept();
    } else {
        QLineEdit::mousePressEvent(event);
    }
    // By now the press has been handled, so a handler that reads or changes the cursor or
    // selection isn't overridden by it.
    emit mouseDown(event->button());
}

void TEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    emit mouseDown(event->button());
}

void TEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The caller owns the menu Qt creates; exec() blocks until it closes, and then it is deleted.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
        // The standard action is wired to QLineEdit's paste; left connected, it would insert the
        // clipboard a second time, without the cut at the first line break.
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, &TEdit::pasteFromClipboard);
    }
    menu->exec(event->globalPos());
}

void TEdit::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasText() || isReadOnly()) {
        event->ignore();
        return;
    }
    // Moving the cursor also drops the selection, so the text is added at the drop point and
    // replaces nothing.
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    insertSingleLine(event->mimeData()->text());
    event->acceptProposedAction();
}

TMemo::TMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    // Only changes made outside setText mark the document as changed. The mark stays until the
    // next setText, even if the user undoes the edit.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!settingText_)
            documentChanged_ = true;
    });
}

QString TMemo::text() const
{
    if (!documentChanged_)
        return text_;
    // toPlainText() would turn a no-break space into a space; the raw text keeps it.
    QString raw = document()->toRawText();
    QString text;
    // Each break grows from one character to two; the extra sixteenth leaves room for 100 breaks
    // in 1600 characters before the string must grow.
    text.reserve(raw.size() + raw.size() / 16);
    for (const QChar c : std::as_const(raw)) {
        // The raw text marks a new paragraph with U+2029 and a line break within one with U+2028.
        // NULs are left out.
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            text += u"\r\n";
        else if (c != QChar::Null)
            text += c;
    }
    return text;
}

// Keeps the text as given, because the document doesn't remember which line breaks it had: "a\nb"
// reads back unchanged until the first edit, and as "a\r\nb" after it.
void TMemo::setText(const QString &text)
{
    // Must be set around setPlainText, whose change signal would otherwise count as an edit by the
    // user.
    settingText_ = true;
    setPlainText(text);
    settingText_ = false;
    text_ = text;
    documentChanged_ = false;
}

TListBox::TListBox(QWidget *parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row for all, which keeps long lists fast; every row must therefore
    // have the same height.
    setUniformItemSizes(true);
    setFocusPolicy(Qt::StrongFocus);
}

int TListBox::selectedIndex() const
{
    const QModelIndex current = currentIndex();
    // The current row and the selected row are separate in Qt: a row can stay current after its
    // selection was cleared, and then counts as none.
    if (!current.isValid() || !selectionModel() || !selectionModel()->isSelected(current))
        return -1;
    return current.row();
}

void TListBox::setSelectedIndex(int row)
{
    if (!model())
        return;
    if (row < 0) {
        // clearSelection() leaves the current row in place, so that is reset as well.
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    setCurrentIndex(index);
    // setCurrentIndex picks its own selection command; selecting explicitly makes this row the
    // only selected one in any case.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void TListBox::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first, so that selectedIndex() already gives the pressed row when the
    // signal arrives.
    QListView::mousePressEvent(event);
    emit mouseDown(event->button());
}

void TListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    // Together with the first press, a double-click thus gives two mouseDown signals.
    emit mouseDown(event->button());
}

} // namespace Tarvolin
