/*
 * Builds the window's fixed controls in code and routes mouse, key, resize and close events to
 * handlers. The constructor gives the window its own look, creates the controls from parent to
 * child, settles tab order and position, and starts Timer1, whose first tick loads the user's
 * files. Button presses reach member functions with the pressed control as first argument, so one
 * handler can tell several controls apart. The window's own mouse events and two panels share the
 * drag fields through the FormMouse functions. Closing runs FormClose() before the window goes
 * away.
 */
#include "app/tform1.h"

#include "app/alignlayout.h"
#include "app/guard.h"
#include "searchbar/textlistmodel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace Tarvolin {
namespace {

// The top of Panel3 and the heights of the title bar buttons repeat this 40 as a literal, so a
// change here has to be carried there too.
constexpr int TitleBarHeight = 40;
constexpr int StartupTimerInterval = 20;
const FontSpec WindowFont{QStringLiteral("Segoe UI"), 17};
const FontSpec ButtonSymbolFont{QStringLiteral("Courier New"), 24};
const FontSpec QueryFont{QStringLiteral("Segoe UI"), 25};
const FontSpec GridFont{QStringLiteral("Segoe UI"), 19};

} // namespace

// The frameless window gets no title bar from the window manager, so moving, minimizing and
// closing it with the mouse depend on the controls made here.
TForm1::TForm1(DesktopServices &services, const QString &programDir, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , services_(services)
    , programDir_(programDir)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvolin"));
    setAccessibleName(QStringLiteral("Tarvolin"));
    setAutoFillBackground(true);
    resize(DesignClientSize);
    SetOwnColor(this, LayoutColor);
    SetOwnFont(this, WindowFont);
    SetOwnFontColor(this, LayoutFontColor);

    {
        // The braces end this object's lifetime right after createControls(), before the tab order
        // and the position are settled.
        const LayoutLoading loading(this);
        createControls();
    }
    // Both calls depend on what came before: the tab order links controls that must already exist,
    // and the placement reads size(), which resize() has set.
    setTabOrder();
    placeInitially();

    // Runs from the window's creation; its first event comes once the event loop
    // runs, after the window has been shown.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(StartupTimerInterval);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    // The timer is not single-shot and would tick every 20 ms; Timer1Timer() stops it as its first
    // step, so the start-up sequence runs once.
    Timer1->start();
}

TForm1::~TForm1() = default;

void TForm1::setWindowColor(TColor color)
{
    windowColor_ = color;
    SetOwnColor(this, color);
}

// Without a caption the object name doubles as the accessible name; callers that pass none replace
// it with a spoken role afterwards.
TPanel *TForm1::makePanel(QWidget *parent, const char *name, Align align, const QRect &bounds,
                          const QString &caption)
{
    auto *panel = new TPanel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setCaption(caption);
    panel->setAccessibleName(caption.isEmpty() ? QString::fromLatin1(name) : caption);
    SetBounds(panel, bounds);
    SetAlign(panel, align);
    return panel;
}

// A null press gives a plain panel that reacts to no press. Otherwise the handler receives the
// button itself as sender, along with the mouse button, so it can treat left and right clicks
// differently.
TPanel *TForm1::makeButton(QWidget *parent, const char *name, Align align, const QRect &bounds,
                           const QString &caption,
                           void (TForm1::*press)(QObject *, Qt::MouseButton))
{
    TPanel *button = makePanel(parent, name, align, bounds, caption);
    if (press) {
        connect(button, &TPanel::mouseDown, this, [this, button, press](Qt::MouseButton pressed) {
            (this->*press)(button, pressed);
        });
    }
    return button;
}

// The FormMouse functions work in global coordinates, as the window's own mouse events pass them,
// so the panel's signals must carry global positions too. The mouse button is dropped: a press of
// any button starts a drag.
void TForm1::connectDragSurface(TPanel *surface)
{
    connect(surface, &TPanel::mouseDown, this,
            [this, surface](Qt::MouseButton, const QPoint &pos) { FormMouseDown(surface, pos); });
    connect(surface, &TPanel::mouseMove, this,
            [this, surface](const QPoint &pos) { FormMouseMove(surface, pos); });
    connect(surface, &TPanel::mouseUp, this, [this, surface] { FormMouseUp(surface); });
}

// All hover buttons share this one pair of handlers; the captured button tells them which one the
// pointer entered or left.
void TForm1::connectHover(TPanel *button)
{
    connect(button, &TPanel::mouseEnter, this, [this, button] { Panel1MouseEnter(button); });
    connect(button, &TPanel::mouseLeave, this, [this, button] { Panel1MouseLeave(button); });
}

// Panel14 and Panel3 are the parents of everything the last two calls create, so they have to
// exist first.
void TForm1::createControls()
{
    Panel14 = makePanel(this, "Panel14", Align::Top, {0, 0, 1200, TitleBarHeight});
    Panel14->setAccessibleName(QStringLiteral("Title bar"));
    connectDragSurface(Panel14);
    Panel3 = makePanel(this, "Panel3", Align::Client, {0, 40, 1200, 640});
    Panel3->setAccessibleName(QStringLiteral("Client area"));
    createTitleBar();
    createClientArea();
}

// In the 1200-pixel design the left group spans 0 to 836, hidden panels included, and the right
// group spans 916 to 1200, which is four buttons of 71 pixels.
void TForm1::createTitleBar()
{
    Panel10 = makeButton(Panel14, "Panel10", Align::Left, {0, 0, 142, 40}, QStringLiteral("Edit"),
                         &TForm1::Panel10MouseDown);
    Panel5 = makeButton(Panel14, "Panel5", Align::Left, {142, 0, 142, 40}, QStringLiteral("Color"),
                        &TForm1::Panel5MouseDown);
    Panel11 = makeButton(Panel14, "Panel11", Align::Left, {426, 0, 142, 40}, QStringLiteral("Page"),
                         &TForm1::Panel11MouseDown);
    // Created after Panel11 although its design position, 284, lies left of Panel11's 426:
    // creation order here is not the order on screen.
    Panel28 = makeButton(Panel14, "Panel28", Align::Left, {284, 0, 142, 40},
                         QStringLiteral("Folder"), &TForm1::Panel28MouseDown);
    Panel13 = makeButton(Panel14, "Panel13", Align::Left, {568, 0, 71, 40}, QStringLiteral("?"),
                         &TForm1::Panel13MouseDown);
    Panel4 = makeButton(Panel14, "Panel4", Align::Right, {1129, 0, 71, 40}, QStringLiteral("x"),
                        &TForm1::Panel4MouseDown);
    SetOwnFont(Panel4, ButtonSymbolFont);
    SetOwnFontColor(Panel4, LayoutFontColor);
    // The caption is only a symbol, so a screen reader needs the action spelled out; the other
    // symbol buttons get a name for the same reason.
    Panel4->setAccessibleName(QStringLiteral("Close"));
    Panel9 = makeButton(Panel14, "Panel9", Align::Right, {1058, 0, 71, 40}, QStringLiteral("-"),
                        &TForm1::Panel9MouseDown);
    SetOwnFont(Panel9, ButtonSymbolFont);
    SetOwnFontColor(Panel9, LayoutFontColor);
    Panel9->setAccessibleName(QStringLiteral("Minimize"));
    Panel7 = makeButton(Panel14, "Panel7", Align::Right, {916, 0, 71, 40}, QStringLiteral("<"),
                        &TForm1::Panel7MouseDown);
    Panel7->setAccessibleName(QStringLiteral("Zoom out"));
    Panel6 = makeButton(Panel14, "Panel6", Align::Right, {987, 0, 71, 40}, QStringLiteral(">"),
                        &TForm1::Panel6MouseDown);
    Panel6->setAccessibleName(QStringLiteral("Zoom in"));
    Panel1 = makeButton(Panel14, "Panel1", Align::Left, {704, 0, 60, 40}, QStringLiteral("Search1"),
                        &TForm1::Panel1MouseDown);
    // An explicit hide() keeps a child hidden when its window is shown later, so this panel stays
    // out of sight until something shows it.
    Panel1->hide();
    Panel18 = makePanel(Panel14, "Panel18", Align::Left, {764, 0, 72, 40}, QStringLiteral("Load"));
    Panel18->hide();
    // No press handler is connected here; Timer1Timer() calls Panel20Click() directly.
    Panel20 = makePanel(Panel14, "Panel20", Align::Left, {639, 0, 65, 40}, QStringLiteral("col"));
    Panel20->hide();
    for (TPanel *button :
         {Panel10, Panel5, Panel11, Panel28, Panel13, Panel4, Panel9, Panel7, Panel6, Panel1})
        connectHover(button);
}

// The three areas come before the calls below because each call uses one as parent: Panel16 for
// the search bar, Panel27 for the lists, Panel22 for the editor. The design widths add up: 860 for
// the engines and 340 for the history make 1200.
void TForm1::createClientArea()
{
    Panel27 = makePanel(Panel3, "Panel27", Align::Right, {860, 40, 340, 600});
    Panel27->setAccessibleName(QStringLiteral("History"));
    Panel22 = makePanel(Panel3, "Panel22", Align::Client, {0, 40, 860, 600});
    Panel22->setAccessibleName(QStringLiteral("Engines"));
    Panel16 = makePanel(Panel3, "Panel16", Align::Top, {0, 0, 1200, 40});
    Panel16->setAccessibleName(QStringLiteral("Search bar"));
    Panel16->setShowsCaption(false);
    SetOwnColor(Panel16, LayoutColor);
    SetOwnFont(Panel16, ButtonSymbolFont);
    SetOwnFontColor(Panel16, LayoutFontColor);
    createSearchBar();
    createLists();
    createEditor();
}

void TForm1::createSearchBar()
{
    Edit1 = new TEdit(Panel16);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Query"));
    // Three buttons of 71 pixels take the first 213, which leaves 987 of the 1200 for the query.
    SetBounds(Edit1, {213, 0, 987, 40});
    SetAlign(Edit1, Align::Client);
    SetOwnFont(Edit1, QueryFont);
    SetOwnFontColor(Edit1, LayoutFontColor);
    // textChanged is also emitted when code sets the text, not only when the user types, so
    // Edit1Change() runs in both cases.
    connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connect(Edit1, &TEdit::keyDown, this, &TForm1::Edit1KeyDown);
    connect(Edit1, &TEdit::keyUp, this, &TForm1::Edit1KeyUp);
    connect(Edit1, &TEdit::mouseDown, this, &TForm1::Edit1MouseDown);

    Panel17 = makeButton(Panel16, "Panel17", Align::Left, {71, 0, 71, 40}, QStringLiteral("x"),
                         &TForm1::Panel17MouseDown);
    Panel17->setAccessibleName(QStringLiteral("Clear"));
    Panel21 = makeButton(Panel16, "Panel21", Align::Left, {142, 0, 71, 40}, QStringLiteral("+"),
                         &TForm1::Panel21MouseDown);
    Panel21->setAccessibleName(QStringLiteral("Go"));
    Panel24 = makeButton(Panel16, "Panel24", Align::Left, {0, 0, 71, 40}, QString(),
                         &TForm1::Panel24MouseDown);
    Panel24->setAccessibleName(QStringLiteral("Keyboard layout"));
    for (TPanel *button : {Panel17, Panel21, Panel24})
        connectHover(button);
}

// Both lists get the same bounds in Panel27 and so lie on top of each other. Qt stacks a later
// sibling above an earlier one, so creating ListBox1 last puts the history in front at first.
void TForm1::createLists()
{
    history_ = new TextListModel(this);
    suggestions_ = new TextListModel(this);
    const auto makeList = [this](const char *name, const QString &role, TextListModel *model,
                                 void (TForm1::*press)(QObject *, Qt::MouseButton)) {
        auto *list = new TListBox(Panel27);
        list->setObjectName(QString::fromLatin1(name));
        list->setAccessibleName(role);
        list->setModel(model);
        SetBounds(list, {0, 0, 340, 600});
        SetAlign(list, Align::Client);
        connect(list, &TListBox::mouseDown, this,
                [this, list, press](Qt::MouseButton button) { (this->*press)(list, button); });
        return list;
    };
    ListBox2 = makeList("ListBox2", QStringLiteral("Suggestions"), suggestions_,
                        &TForm1::ListBox2MouseDown);
    ListBox1 =
        makeList("ListBox1", QStringLiteral("History"), history_, &TForm1::ListBox1MouseDown);
}

// Panel12 with the editor and Panel23 with the buttons both take the whole of Panel22, so only one
// is meant to be seen at a time; the editor starts hidden. Memo1 and Panel19 are children of
// Panel12 and appear and vanish with it.
void TForm1::createEditor()
{
    Panel12 = makePanel(Panel22, "Panel12", Align::Client, {0, 0, 860, 600});
    Panel12->setAccessibleName(QStringLiteral("Engine list editor"));
    Panel12->hide();
    Panel23 = makePanel(Panel22, "Panel23", Align::Client, {0, 0, 860, 600});
    Panel23->setAccessibleName(QStringLiteral("Engine buttons"));
    SetOwnFont(Panel23, GridFont);
    SetOwnFontColor(Panel23, LayoutFontColor);
    // Lets the user drag the window by any part of the grid area that no child control covers.
    connectDragSurface(Panel23);

    // The bar's 41 pixels and the 559 of Memo1 fill the 600 of the panel.
    Panel19 = makePanel(Panel12, "Panel19", Align::Bottom, {0, 559, 860, 41});
    Panel19->setAccessibleName(QStringLiteral("Editor bar"));
    Memo1 = new TMemo(Panel12);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Engine list"));
    SetBounds(Memo1, {0, 0, 860, 559});
    SetAlign(Memo1, Align::Client);
    Panel15 = makeButton(Panel19, "Panel15", Align::Left, {0, 0, 130, 41}, QStringLiteral("Save"),
                         &TForm1::Panel15MouseDown);
    Panel2 = makeButton(Panel19, "Panel2", Align::Left, {130, 0, 130, 41}, QStringLiteral("Close"),
                        &TForm1::Panel2MouseDown);
    for (TPanel *button : {Panel15, Panel2})
        connectHover(button);
}

// Each call puts its second control right after its first, so the calls follow the chain in order,
// and the last one closes the ring from the query back to the history. Tab passes over controls
// that are hidden, such as Memo1 while Panel12 is.
void TForm1::setTabOrder()
{
    QWidget::setTabOrder(ListBox1, ListBox2);
    QWidget::setTabOrder(ListBox2, Memo1);
    QWidget::setTabOrder(Memo1, Edit1);
    QWidget::setTabOrder(Edit1, ListBox1);
}

void TForm1::placeInitially()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    // Without a screen there is nothing to place against, and the window keeps its default
    // position.
    if (!primary)
        return;
    move(InitialWindowPosition(size(), primary->geometry(), primary->availableGeometry(),
                               primary->virtualGeometry()));
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Controls are placed by their Align value, so a new window size takes effect on them only
    // through this pass.
    AlignControls(this);
}

// Drag to move. The pointer's global movement since the press, added to where the
// window was at the press, gives the same result as client coordinates without the
// jitter of X11's asynchronous window moves.
void TForm1::FormMouseDown(QObject *, const QPoint &globalPos)
{
    dragArmed_ = true;
    dragWindowAtPress_ = pos();
    dragPointerAtPress_ = globalPos;
}

void TForm1::FormMouseMove(QObject *, const QPoint &globalPos)
{
    // Ignores moves that no press on a drag surface began.
    if (!dragArmed_)
        return;
    // Measured from the press, not from the last move, so rounding or skipped events cannot add
    // up. With the window at (100, 50) and a press at (300, 60), a pointer at (320, 75) puts the
    // window at (120, 65).
    move(DraggedWindowPosition(dragWindowAtPress_, dragPointerAtPress_, globalPos));
}

void TForm1::FormMouseUp(QObject *)
{
    dragArmed_ = false;
}

void TForm1::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    FormMouseDown(this, event->globalPosition().toPoint());
}

// Qt delivers the second press of a double click as this event instead of a press; without
// forwarding it, a drag begun on that press would not move the window.
void TForm1::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void TForm1::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    FormMouseMove(this, event->globalPosition().toPoint());
}

void TForm1::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    FormMouseUp(this);
}

// Built anew on each call, so the size line shows the window as it is now. Lines are joined by a
// carriage return alone, with no line feed.
QString TForm1::helpText() const
{
    const QString rule(20, QChar(0x2014));
    const QStringList lines = {
        rule,
        QStringLiteral("Tarvolin 5.2"),
        QString(),
        QStringLiteral("%1 x %2").arg(width()).arg(height()),
        rule,
        QStringLiteral("You can use search field as an address bar."),
        QStringLiteral("Left click = search."),
        QStringLiteral("Right click = paste from clipboard + seach."),
        QStringLiteral("Arrows UP/DOWN while typing = autocomplete from history."),
        QStringLiteral("ESC = clear search field."),
        rule,
    };
    return lines.join(u'\r');
}

void TForm1::Panel13MouseDown(QObject *, Qt::MouseButton)
{
    RunReported(services_, this, [this] {
        services_.showMessage(this, QGuiApplication::applicationDisplayName(), helpText());
    });
}

void TForm1::Panel9MouseDown(QObject *, Qt::MouseButton)
{
    if (!isMinimized())
        showMinimized();
}

void TForm1::Panel4MouseDown(QObject *, Qt::MouseButton)
{
    // close() leads to closeEvent(), where the files are saved; merely hiding or deleting the
    // window would skip that.
    close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Saving comes before the event is accepted, while the controls still hold the state to be
    // written. No branch ignores the event, so the window never refuses to close from here.
    FormClose();
    event->accept();
}

} // namespace Tarvolin
