/*
 * Declares the window widget together with the state its event handlers share: the controls, two
 * text models, the engine buttons, the drag points and the colours. tarvolinRunWindow builds it
 * from a DesktopServices object and the program directory, from which the paths of the three text
 * files are derived, then shows it and enters the event loop. Control and model pointers start
 * null, so an accessor that goes through one, such as engineListText or historyModel, may be
 * called only after it is assigned. The zoom handlers lead into Zoom, which checks the size limit
 * before ZoomStep rescales the controls.
 */
#pragma once

#include "app/alignlayout.h"
#include "app/controls.h"
#include "app/desktopservices.h"
#include "app/geometry.h"
#include "appearance/tcolor.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class QTimer;

namespace Tarvolin {

// A declaration is enough here because the header uses the model by pointer and reference only; a
// source file that calls methods on historyModel() needs the full type.
class TextListModel;

// The program's one window: a borderless title bar of button panels, the search bar,
// the engine grid, the history and suggestion lists, and the engine list editor.
// Controls keep the names of the layout; every event handler is a method named after
// its control and event.
class TForm1 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    // The lowest byte is red: 0x52 is red 82, then 0x18 twice for green and blue 24.
    // appearance/defaults.h defines the same two colours on its own, so a change here does not
    // reach it.
    static constexpr TColor LayoutColor = 0x00181852;
    static constexpr TColor LayoutFontColor = 0x00C9C9C9;
    static constexpr QSize DesignClientSize{1200, 680};

    // programDir holds the three text files; it has no trailing separator.
    TForm1(DesktopServices &services, const QString &programDir, QWidget *parent = nullptr);
    ~TForm1() override;

    QString programDir() const { return programDir_; }
    // With programDir "/opt/app" this gives "/opt/app/settings.txt". The slash is added here and
    // in the two paths below, hence the rule that programDir has none at its end.
    QString settingsPath() const { return programDir_ + QStringLiteral("/settings.txt"); }
    QString searchPath() const { return programDir_ + QStringLiteral("/search.txt"); }
    QString historyPath() const { return programDir_ + QStringLiteral("/hist.txt"); }

    // The window colour W.
    TColor windowColor() const { return windowColor_; }
    void setWindowColor(TColor color);

    // The engine list: the editor's text.
    QString engineListText() const { return Memo1->text(); }
    // Returns the member itself, not a copy: code looping over it must not cause buttons to be
    // added or removed meanwhile.
    const QList<TEngineButton *> &engineButtons() const { return engineButtons_; }
    // Dereferences a pointer that starts null, as suggestionModel does. Although the method is
    // const, the caller gets a model it can change.
    TextListModel &historyModel() const { return *history_; }
    TextListModel &suggestionModel() const { return *suggestions_; }
    bool isDragArmed() const { return dragArmed_; }
    // The help box's text, its eleven lines joined by CR.
    QString helpText() const;

    // Title bar.
    TPanel *Panel14 = nullptr;
    TPanel *Panel10 = nullptr;
    TPanel *Panel5 = nullptr;
    TPanel *Panel11 = nullptr;
    TPanel *Panel28 = nullptr;
    TPanel *Panel13 = nullptr;
    TPanel *Panel4 = nullptr;
    TPanel *Panel9 = nullptr;
    TPanel *Panel7 = nullptr;
    TPanel *Panel6 = nullptr;
    TPanel *Panel1 = nullptr;
    TPanel *Panel18 = nullptr;
    TPanel *Panel20 = nullptr;
    // Client area.
    TPanel *Panel3 = nullptr;
    TPanel *Panel27 = nullptr;
    TPanel *Panel22 = nullptr;
    TPanel *Panel16 = nullptr;
    // Search bar.
    TEdit *Edit1 = nullptr;
    TPanel *Panel17 = nullptr;
    TPanel *Panel21 = nullptr;
    TPanel *Panel24 = nullptr;
    // Lists.
    TListBox *ListBox2 = nullptr;
    TListBox *ListBox1 = nullptr;
    // Left content area, editor.
    TPanel *Panel12 = nullptr;
    TPanel *Panel23 = nullptr;
    TPanel *Panel19 = nullptr;
    TMemo *Memo1 = nullptr;
    TPanel *Panel15 = nullptr;
    TPanel *Panel2 = nullptr;
    QTimer *Timer1 = nullptr;

    // Window.
    void FormMouseDown(QObject *sender, const QPoint &globalPos);
    void FormMouseMove(QObject *sender, const QPoint &globalPos);
    void FormMouseUp(QObject *sender);
    void FormClose();
    void Timer1Timer();
    void Panel13MouseDown(QObject *sender, Qt::MouseButton button);
    void Panel9MouseDown(QObject *sender, Qt::MouseButton button);
    void Panel4MouseDown(QObject *sender, Qt::MouseButton button);
    // Zoom.
    void Panel6MouseDown(QObject *sender, Qt::MouseButton button);
    // Panel6 zooms in and Panel7 zooms out. Both ignore the button argument, so a press of any
    // mouse button that reaches them zooms.
    void Panel7MouseDown(QObject *sender, Qt::MouseButton button);
    // Engines.
    void Panel18Click(QObject *sender);
    void Panel1MouseDown(QObject *sender, Qt::MouseButton button);
    void Panel10MouseDown(QObject *sender, Qt::MouseButton button);
    void Panel15MouseDown(QObject *sender, Qt::MouseButton button);
    void Panel2MouseDown(QObject *sender, Qt::MouseButton button);
    void Panel28MouseDown(QObject *sender, Qt::MouseButton button);
    void Panel11MouseDown(QObject *sender, Qt::MouseButton button);
    // Search bar.
    void Edit1Change();
    void Edit1KeyDown(int key);
    void Edit1KeyUp(int key, quint32 keysym);
    void Edit1MouseDown(Qt::MouseButton button);
    void Panel17MouseDown(QObject *sender, Qt::MouseButton button);
    void Panel21MouseDown(QObject *sender, Qt::MouseButton button);
    void Panel24MouseDown(QObject *sender, Qt::MouseButton button);
    void ListBox1MouseDown(QObject *sender, Qt::MouseButton button);
    void ListBox2MouseDown(QObject *sender, Qt::MouseButton button);
    // Appearance.
    void Panel20Click(QObject *sender);
    void Panel5MouseDown(QObject *sender, Qt::MouseButton button);
    void Panel1MouseEnter(QObject *sender);
    void Panel1MouseLeave(QObject *sender);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // Qt sends the second press of a double click here instead of to mousePressEvent. The override
    // replaces Qt's default, which would forward it there.
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createControls();
    void createTitleBar();
    void createClientArea();
    void createSearchBar();
    void createLists();
    void createEditor();
    void setTabOrder();
    void placeInitially();
    void connectDragSurface(TPanel *surface);
    void connectHover(TPanel *button);
    TPanel *makePanel(QWidget *parent, const char *name, Align align, const QRect &bounds,
                      const QString &caption = {});
    // The press parameter accepts only handlers taking a sender and a button. Panel18Click and
    // Panel20Click take the sender alone, so they cannot be passed here.
    TPanel *makeButton(QWidget *parent, const char *name, Align align, const QRect &bounds,
                       const QString &caption, void (TForm1::*press)(QObject *, Qt::MouseButton));

    // Engines.
    void ClearEngineButtons();
    TEngineButton *CreateEngineButton(const QRect &bounds, const QString &line,
                                      const QColor &stripColor);
    void LoadEngineList();
    void OpenTarget(const QString &target);
    // Search bar.
    void ClearQuery();
    void PromoteHistory(const QString &text);
    void RefreshSuggestions();
    void ShowHistoryList();
    void SelectSuggestion(int row);
    void NextSuggestion();
    void PreviousSuggestion();
    void RefreshLayoutIndicator();
    void LoadHistory();
    void CutHistory();
    void SaveHistory();
    // Appearance.
    void ApplySettings();
    void SaveSettings();
    // Zoom.
    void ZoomStep(ZoomFactor factor);
    // Does nothing if the scaled width or height would exceed 16384; exactly 16384 still passes.
    // Otherwise it runs ZoomStep, which keeps the window's position, then centres the window on
    // the primary screen and ends with Panel18Click.
    void Zoom(ZoomFactor factor);

    // Held by reference, so the services must outlive the window. tarvolinRunWindow declares them
    // before the form, and locals are destroyed in reverse order.
    DesktopServices &services_;
    QString programDir_;
    TColor windowColor_ = LayoutColor;
    TColor colorDialogColor_ = 0;
    TextListModel *history_ = nullptr;
    TextListModel *suggestions_ = nullptr;
    QList<TEngineButton *> engineButtons_;

    bool dragArmed_ = false;
    QPoint dragWindowAtPress_;
    // Both points start at (0, 0), which is also a real screen position, so their values alone
    // cannot tell whether they have been set.
    QPoint dragPointerAtPress_;

    bool settingsLoaded_ = false;
    bool historyLoaded_ = false;
};

} // namespace Tarvolin
