// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appearance/defaults.h"
#include "appearance/tcolor.h"
#include "keyboard/typedkey.h"
#include "window/desktopservices.h"
#include "window/dock.h"
#include "window/enginebutton.h"
#include "window/enginegrid.h"
#include "window/enginelistedit.h"
#include "window/focusmark.h"
#include "window/geometry.h"
#include "window/panel.h"
#include "window/queryedit.h"
#include "window/textlistview.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QTimer;
class QWheelEvent;

namespace Tarvolin {

class TextListModel;

// The program's one window: a borderless title bar of button panels, the search bar,
// the engine grid, the history and suggestion lists, and the engine list editor.
// Each control is named PanelN, Edit1, ListBox1 and so on, and every event handler
// is a method named after its control and event (Panel21MouseDown is a press on
// Panel21); the comments below say what each of them is. These names are shared with
// the tests; keep them. The handlers are defined in this folder, one file per part of
// the window: tform1.cpp (title bar, drag, help, close), tform1_startup.cpp (start-up and
// shutdown), tform1_zoom.cpp, tform1_engines.cpp (grid, engine presses, editor, opening),
// tform1_searchbar.cpp (query box, history, suggestions, layout indicator) and
// tform1_appearance.cpp (colour theme, settings).
class TForm1 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    // The client size as the window is created, before any zoom step.
    static constexpr QSize DesignClientSize{1200, 680};

    // fileFolder is the file folder, which holds the three text files (the program folder,
    // or the user's data folder for a program installed for everyone); it has no trailing
    // separator.
    TForm1(DesktopServices &services, const QString &fileFolder, QWidget *parent = nullptr);
    ~TForm1() override;

    QString fileFolder() const { return m_fileFolder; }
    QString settingsPath() const { return m_fileFolder + QStringLiteral("/settings.txt"); }
    QString searchPath() const { return m_fileFolder + QStringLiteral("/search.txt"); }
    QString historyPath() const { return m_fileFolder + QStringLiteral("/hist.txt"); }
    // The manual that "Page" opens: manual.html in the file folder unless set elsewhere (the
    // launcher finds it beside the program or in the package's documentation folder).
    QString manualPath() const
    {
        return m_manualPath.isEmpty() ? m_fileFolder + QStringLiteral("/manual.html")
                                      : m_manualPath;
    }
    void setManualPath(const QString &path) { m_manualPath = path; }

    // The colour the user picked (or settings.txt gave) for the window; the colour
    // theme derives every other colour from it.
    TColor windowColor() const { return m_windowColor; }
    void setWindowColor(TColor color);

    // The line of settings.txt that names the key bringing the window up, as read
    // ("Shortcut=" and after); nothing while the file holds none. Written back as it
    // stands at the shutdown.
    const std::optional<QString> &shortcutSetting() const { return m_shortcutSetting; }
    void setShortcutSetting(const QString &keys) { m_shortcutSetting = keys; }

    // The engine list: the editor's text.
    QString engineListText() const { return Memo1->text(); }
    const QList<EngineButton *> &engineButtons() const { return m_engineButtons; }
    TextListModel &historyModel() const { return *m_history; }
    TextListModel &suggestionModel() const { return *m_suggestions; }
    bool isDragArmed() const { return m_dragArmed; }
    // The help box's text, its eleven lines joined by CR.
    QString helpText() const;

    // The answer to a later start of the program on the same file folder: the
    // window is restored if minimised and made the active one, with the keyboard in the
    // query box (an open modal box comes forward instead and keeps it), and the query
    // left in the box is selected, so that what the user types next replaces it; nothing
    // else about the window changes. startupId: that start's launch identifier, or empty.
    void comeForward(const QByteArray &startupId);

    // Ends the run as the close does, for the ways a run ends without one (platform/sessionend.h):
    // the desktop session's end, a signal, a lost display. The shutdown runs once per run,
    // whichever way comes first. With no one to ask, a file that could not be written is told in
    // one line on standard error; false then (the program ends with status 1), unless the
    // user already chose to go on without it.
    bool endRun();
    // The desktop session is about to end: writes the files as the shutdown does, but a
    // logout the user cancels goes on, so the run's end still writes them again.
    void saveForSessionEnd();
    // The window closes but the run goes on (a window kept resident): the files are
    // written as the close writes them, and a file that cannot be written is said aloud
    // in the same way; the run's end writes them again.
    void saveAtClose();

    // Keys the user typed before the window could take them (while the program started),
    // typed into the window in order, each where the keyboard is now, as if typed there:
    // the query box after the start-up, so that Enter searches and Esc clears.
    void replayTypedKeys(const QList<TypedKey> &keys);

signals:
    // The start-up has run, whether or not it went through to the end.
    void startupFinished();
    // News for assistive technology: what just happened, given to target (the control
    // that has the keyboard) as its new description; sent whether or not a screen reader
    // listens.
    void announced(QWidget *target, const QString &news);

private:
    // The controls and the handlers are the window's own: the user reaches them with
    // the mouse and the keyboard. The widget tests' fixture finds the controls by
    // their names, as the user's tools do, and calls the two command handlers that
    // no input reaches.
    friend class FormFixture;

    // The title bar and its buttons.

    // Title bar: holds the buttons below; dragging its bare parts moves the window.
    Panel *Panel14 = nullptr;
    // "Edit": opens the engine list editor.
    Panel *Panel10 = nullptr;
    // "Color": picks the window colour and applies the colour theme.
    Panel *Panel5 = nullptr;
    // "Page": opens the program's manual, manualPath().
    Panel *Panel11 = nullptr;
    // "Folder": opens the file folder.
    Panel *Panel28 = nullptr;
    // "?": shows the help box.
    Panel *Panel13 = nullptr;
    // "x": closes the window, which ends the program.
    Panel *Panel4 = nullptr;
    // "-": minimises the window.
    Panel *Panel9 = nullptr;
    // "<": zooms the window out one step.
    Panel *Panel7 = nullptr;
    // ">": zooms the window in one step.
    Panel *Panel6 = nullptr;
    // Hidden template engine button: the first engine line, the go button's default engine.
    Panel *Panel1 = nullptr;
    // Hidden command button: its click (Panel18Click) rebuilds the engine grid.
    Panel *Panel18 = nullptr;
    // Hidden command button: its click (Panel20Click) applies the colour theme.
    Panel *Panel20 = nullptr;

    // The client area below the title bar.

    // Client area: the search bar, the left content area and the lists.
    Panel *Panel3 = nullptr;
    // Right content area: holds the history and suggestion lists.
    Panel *Panel27 = nullptr;
    // Left content area: holds the grid area and the engine list editor.
    Panel *Panel22 = nullptr;
    // Search bar: indicator, clear and go buttons, query box; its colour draws the grid lines.
    Panel *Panel16 = nullptr;

    // The search bar.

    // Query box: the text an engine button or the go button searches, or a typed address.
    QueryEdit *Edit1 = nullptr;
    // Clear button "x": empties the query box and shows the history again.
    Panel *Panel17 = nullptr;
    // Go button: "+" searches the query with the default engine, "URL" opens the typed address.
    Panel *Panel21 = nullptr;
    // Keyboard layout indicator: the active layout's language; a press switches layouts.
    Panel *Panel24 = nullptr;

    // The lists; the history lies in front and is hidden to show the suggestions.

    // Suggestion list: history entries that contain the query; a press copies one to the query.
    TextListView *ListBox2 = nullptr;
    // History list: earlier queries, newest first; a press copies one to the query box.
    TextListView *ListBox1 = nullptr;

    // The grid area and the engine list editor.

    // Engine list editor: hidden until "Edit" opens it over the grid area.
    Panel *Panel12 = nullptr;
    // Grid area: holds the engine buttons; dragging its bare parts moves the window.
    EngineGrid *Panel23 = nullptr;
    // Editor bar below the engine list, with "Save" and "Close".
    Panel *Panel19 = nullptr;
    // Engine list: one "caption|address prefix" line per engine button.
    EngineListEdit *Memo1 = nullptr;
    // "Save": writes the engine list to search.txt, rebuilds the grid, closes the editor.
    Panel *Panel15 = nullptr;
    // "Close": closes the editor without saving.
    Panel *Panel2 = nullptr;

    // Start-up timer: its first event, once the window is shown, runs the start-up.
    QTimer *Timer1 = nullptr;

    // The handlers, grouped by the file that defines them.
    // tform1.cpp: the window as a whole and the title bar.
    void FormMouseDown(QObject *sender, const QPoint &globalPos);   // press on a drag surface
    void FormMouseMove(QObject *sender, const QPoint &globalPos);   // move on a drag surface
    void FormMouseUp(QObject *sender);                              // release on a drag surface
    void Panel13MouseDown(QObject *sender, Qt::MouseButton button); // press on "?"
    void Panel9MouseDown(QObject *sender, Qt::MouseButton button);  // press on "-"
    void Panel4MouseDown(QObject *sender, Qt::MouseButton button);  // press on the title bar's "x"
    // tform1_startup.cpp: the two sequences that bracket a run.
    void Timer1Timer(); // start-up timer: start-up
    void FormClose();   // the window closes: shutdown
    // tform1_zoom.cpp.
    void Panel6MouseDown(QObject *sender, Qt::MouseButton button); // press on ">"
    void Panel7MouseDown(QObject *sender, Qt::MouseButton button); // press on "<"
    // tform1_engines.cpp: the engine grid, the editor, and what opens a folder or page.
    void Panel18Click(QObject *sender); // no user event: called to rebuild the engine grid
    void Panel1MouseDown(QObject *sender, Qt::MouseButton button);  // press on an engine button
    void Panel10MouseDown(QObject *sender, Qt::MouseButton button); // press on "Edit"
    void Panel15MouseDown(QObject *sender, Qt::MouseButton button); // press on the editor's "Save"
    void Panel2MouseDown(QObject *sender, Qt::MouseButton button);  // press on the editor's "Close"
    void Panel28MouseDown(QObject *sender, Qt::MouseButton button); // press on "Folder"
    void Panel11MouseDown(QObject *sender, Qt::MouseButton button); // press on "Page"
    // tform1_searchbar.cpp: the search bar and the two lists.
    void Edit1Change();                                           // the query text changed
    void Edit1KeyDown(int &key, Qt::KeyboardModifiers modifiers); // key down in the query box
    void Edit1KeyUp(int key, quint32 keysym);                     // key up in the query box
    void Edit1MouseDown(Qt::MouseButton button);                  // press in the query box
    void Edit1PasteRefused(qsizetype length); // a paste too long for the query box
    void Panel17MouseDown(QObject *sender, Qt::MouseButton button); // press on the search bar's "x"
    void Panel21MouseDown(QObject *sender, Qt::MouseButton button); // press on the go button
    void Panel24MouseDown(QObject *sender, Qt::MouseButton button); // press on the indicator
    void ListBox1MouseDown(QObject *sender, Qt::MouseButton button); // press in the history
    void ListBox2MouseDown(QObject *sender, Qt::MouseButton button); // press in the suggestions
    // tform1_appearance.cpp: colours.
    void Panel20Click(QObject *sender); // no user event: called to apply the colour theme
    void Panel5MouseDown(QObject *sender, Qt::MouseButton button); // press on "Color"
    void Panel1MouseEnter(QObject *sender); // pointer enters a button panel or engine button
    void Panel1MouseLeave(QObject *sender); // pointer leaves a button panel or engine button

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Building the window.
    void createControls();
    void createTitleBar();
    void createClientArea();
    void createSearchBar();
    void createLists();
    void createEditor();
    void chainTabOrder();
    // Makes keys, typed where `from` has the keyboard, press the button as a left press
    // does, and tells assistive technology of them.
    void bindKeys(Panel *button, QWidget *from, const QString &keys);
    void bindButtonKeys();
    void placeInitially();
    void connectDragSurface(Panel *surface);
    void connectHover(Panel *button);
    // Sets up made, or a new plain panel when made is null.
    Panel *makePanel(QWidget *parent, const char *name, Dock dock, const QRect &bounds,
                     const QString &caption = {}, Panel *made = nullptr);
    Panel *makeButton(QWidget *parent, const char *name, Dock dock, const QRect &bounds,
                      const QString &caption, void (TForm1::*press)(QObject *, Qt::MouseButton));

    // Tells assistive technology what just happened, as a new description of the control
    // that has the keyboard (the query box when none of the window's has it).
    void announce(const QString &news);
    // Whether the grid is on the Tab chain: while it holds buttons and the editor is closed.
    void updateGridReachability();
    void closeEditor();

    // Engines.
    void clearEngineButtons();
    EngineButton *createEngineButton(const QRect &bounds, const QString &line,
                                     const QColor &gridLineColor);
    void loadEngineList();
    // False when the desktop could not be asked to open it.
    bool openTarget(const QString &target);
    // Search bar.
    void clearQuery();
    // After a search or an address opened: the query is selected, for the next to replace.
    void searchDone();
    // Moves the query to the top of the history, or puts it there when it is new; a blank
    // query is not kept.
    void PromoteHistory(const QString &text);
    void refreshSuggestions();
    void announceQueryChange(const QString &goCaptionBefore);
    void showHistoryList();
    void selectSuggestion(int row);
    void selectNextSuggestion();
    void selectPreviousSuggestion();
    // Up and Down while the history shows: Up takes the next older entry (the newest
    // first), Down the next newer one, and below the newest the query typed before.
    void selectHistoryEntry(int row);
    void selectOlderHistoryEntry();
    void selectNewerHistoryEntry();
    // Sets the go button for the query: "URL" and the address for a typed web address,
    // else "+" and the default engine's search of it (no target without an engine).
    void setGoTarget(const QString &query);
    // Forgets an entry of the history: every entry equal to text leaves the history and
    // the suggestions, and the query box, if it shows it, goes back to the query typed
    // before the walk that brought it there (empty when there was none). Taken as a
    // copy: it may be given the walked suggestion, which it resets.
    void forgetEntry(QString text);
    // Delete in a list: forgets its selected entry.
    void forgetSelectedEntry(TextListView *list);
    void refreshKeyboardLayoutIndicator();
    // The selection, or the whole query, typed again with the same keys in the next
    // keyboard layout; then the keyboard switches to that layout.
    void retypeQueryInNextLayout();
    // The digits of Alt+1 … Alt+0 on the first ten engine buttons, while Alt is held.
    void showEngineKeyMarks(bool shown);
    void loadHistory();
    // Writes hist.txt: the newest entries, each cut to the longest an entry may be.
    void saveHistory();
    // Appearance.
    void markSelectedRows(const QColor &rowColour, const QColor &textColour);
    void loadSettings();
    void saveSettings();
    // Zoom.
    void scaleWindow(ZoomFactor factor);
    void zoom(ZoomFactor factor);
    // Ctrl and the wheel: one step in or out for each notch's worth of turning.
    bool zoomByWheel(QObject *watched, QWheelEvent *event);

    DesktopServices &m_services;
    QString m_fileFolder;
    QString m_manualPath;
    TColor m_windowColor = DefaultWindowColor;
    // Where the colour dialog starts: the colour last picked in it, black at first.
    TColor m_colorDialogColor = 0;
    TextListModel *m_history = nullptr;
    TextListModel *m_suggestions = nullptr;
    QList<EngineButton *> m_engineButtons;
    bool m_engineKeyMarksShown = false;
    // The suggestion, or the history entry, that Up or Down last put into the query box,
    // for as long as the box holds it, and the query as it was typed before that walk began.
    std::optional<QString> m_walkedSuggestion;
    std::optional<QString> m_walkedHistoryEntry;
    QString m_queryBeforeWalk;
    // The frame around the control that has the keyboard.
    FocusMark *m_focusMark = nullptr;
    // What the last change of the query told assistive technology of the suggestions:
    // their number while they show, -1 while the history shows.
    qsizetype m_announcedSuggestions = -1;
    // The wheel's turn not yet spent on a zoom step, in eighths of a degree.
    int m_wheelZoomAngle = 0;

    // The drag: armed by a press on a drag surface, with the window's position and the
    // pointer's global position at that press.
    bool m_dragArmed = false;
    QPoint m_windowPosAtPress;
    QPoint m_pointerPosAtPress;

    // Whether this run read settings.txt and hist.txt, and whether its start-up ran to
    // the end: the shutdown replaces an existing file only after one or the other.
    bool m_settingsLoaded = false;
    std::optional<QString> m_shortcutSetting;
    bool m_historyLoaded = false;
    bool m_startUpCompleted = false;
    bool m_shutDownDone = false;

    // The shutdown's writes: settings, then the history cut to its file's length, each
    // on its own, so that a file that cannot be written never costs the other. Gives
    // what was not kept: for each file that could not be written, why, and what is lost.
    QStringList writeRunFiles();
    // Says which files were not written and why, and writes them again for as long as
    // the user asks to; unsaved is then what is still not written. False when the user
    // chose to go on without them.
    bool askToWriteAgain(QStringList &unsaved);
    // The shutdown's writes that failed (writeRunFiles), whether the user chose to go on
    // without them, and whether they were told on standard error.
    QStringList m_unsavedFiles;
    bool m_unsavedAccepted = false;
    bool m_unsavedReported = false;
};

} // namespace Tarvolin
