#pragma once

#include "appearance/tcolor.h"

#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QWidget>

#include <optional>

namespace Tarvolin {

// Colour and font inheritance. A control follows its parent's colour and font
// through Qt's palette and font propagation unless it has its own; unsetting its
// own value makes it follow the parent again at once.
// A colour goes to the Window, Base and Button roles, a font colour to WindowText,
// Text and ButtonText, in every colour group, so panels, edit boxes, lists and the
// memo all show it.
void SetOwnColor(QWidget *control, std::optional<TColor> color);
std::optional<TColor> OwnColor(const QWidget *control);
void SetOwnFontColor(QWidget *control, std::optional<TColor> color);
std::optional<TColor> OwnFontColor(const QWidget *control);

// Fonts are set by pixel size; missing families are left to fontconfig.
struct FontSpec
{
    QString family;
    int pixelSize = 0;
    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};
void SetOwnFont(QWidget *control, const FontSpec &font);
std::optional<FontSpec> OwnFont(const QWidget *control);

// A flat rectangle that shows its palette's Window colour (its parent's unless it
// has its own) and an optional caption centred in it, as plain text. It takes every
// mouse press itself, so a press never reaches the control behind it.
class TPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPanel)

public:
    explicit TPanel(QWidget *parent);

    QString caption() const { return caption_; }
    void setCaption(const QString &caption);
    // The hint holds an address: the engine prefix, or the go button's target.
    QString hint() const { return hint_; }
    void setHint(const QString &hint) { hint_ = hint; }
    void setShowsCaption(bool shows);

signals:
    // Each press of a double-click is a press of its own.
    void mouseDown(Qt::MouseButton button, const QPoint &globalPos);
    void mouseMove(const QPoint &globalPos);
    void mouseUp(Qt::MouseButton button, const QPoint &globalPos);
    void mouseEnter();
    void mouseLeave();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString caption_;
    QString hint_;
    bool showsCaption_ = true;
};

// An engine button: a panel with 2-pixel grid lines along its right and bottom
// edges, in the colour the search bar had when the grid was built.
class TEngineButton final : public TPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEngineButton)

public:
    TEngineButton(QWidget *parent, const QColor &stripColor);
    static constexpr int StripWidth = 2;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor stripColor_;
};

// The single-line query box. Its handlers run before the box's own key handling
// and after its own press handling. A pasted text keeps only what comes before its
// first line break, and no NUL ever enters it.
class TEdit final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEdit)

public:
    explicit TEdit(QWidget *parent);
    // The box's own paste: the clipboard's text up to its first line break.
    void pasteFromClipboard();

signals:
    void keyDown(int key);
    // The native key is the X keysym on X11.
    void keyUp(int key, quint32 nativeKey);
    void mouseDown(Qt::MouseButton button);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void insertSingleLine(const QString &text);
    void dropLineBreaks();
};

// The engine list editor. text() gives the editor text exactly: the text last set,
// unless the user changed the document since, in which case every paragraph break
// (and a line separator typed with Shift+Enter) reads as CR LF.
class TMemo final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMemo)

public:
    explicit TMemo(QWidget *parent);
    QString text() const;
    void setText(const QString &text);

private:
    QString text_;
    bool documentChanged_ = false;
    bool settingText_ = false;
};

// A read-only text list with at most one selected entry. Its press handler runs
// after the list has selected the entry under the mouse.
class TListBox final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TListBox)

public:
    explicit TListBox(QWidget *parent);
    // The selected row, or -1.
    int selectedIndex() const;
    void setSelectedIndex(int row);

signals:
    void mouseDown(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

} // namespace Tarvolin
