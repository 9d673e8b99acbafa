// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/tform1.h"

#include "appearance/settings.h"
#include "searchbar/textlistmodel.h"
#include "window/guard.h"
#include "window/ownstyle.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>

namespace Tarvolin {
namespace {

constexpr int TitleBarHeight = 40;
constexpr int StartupTimerInterval = 20;
const FontSpec WindowFont{QStringLiteral("Segoe UI"), 17};
const FontSpec ButtonSymbolFont{QStringLiteral("Courier New"), 24};
const FontSpec QueryFont{QStringLiteral("Segoe UI"), 25};
const FontSpec GridFont{QStringLiteral("Segoe UI"), 19};

// The accessible name of a button whose caption is a symbol: it says what the button
// does, whatever the caption.
Panel::CaptionNaming fixedName(const QString &name)
{
    return [name](const QString &) { return name; };
}

QString goButtonName(const QString &caption)
{
    return caption == QStringLiteral("URL") ? QStringLiteral("Open address")
                                            : QStringLiteral("Search with the default engine");
}

QString layoutIndicatorName(const QString &tag)
{
    return tag.isEmpty() ? QStringLiteral("Keyboard layout")
                         : QStringLiteral("Keyboard layout: %1").arg(tag);
}

} // namespace

TForm1::TForm1(DesktopServices &services, const QString &fileFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_services(services)
    , m_fileFolder(fileFolder)
{
    // The start-up timer runs from the window's creation. Started first, its 20 ms pass
    // while the controls are made and the first frame is drawn, not after them; its
    // first event still comes once the event loop runs, after the window is shown.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(StartupTimerInterval);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvolin"));
    setAccessibleName(QStringLiteral("Tarvolin"));
    setAutoFillBackground(true);
    resize(DesignClientSize);
    setOwnColor(this, DefaultWindowColor);
    setOwnFont(this, WindowFont);
    setOwnFontColor(this, DefaultFontColor);

    {
        const DockLoading loading(this);
        createControls();
    }
    chainTabOrder();
    bindButtonKeys();
    m_focusMark = new FocusMark(this, {Edit1, Memo1, ListBox1, ListBox2});
    updateGridReachability();
    // Ctrl and the wheel zoom wherever the pointer is over the window, before the lists
    // and the editor scroll or zoom their own text with it.
    qApp->installEventFilter(this);
    // The start-up gives the query box the focus, not the first show: the window itself
    // holds it until then, so after a start-up that failed no control has it.
    setFocus();
    placeInitially();
}

TForm1::~TForm1()
{
    // QWidget's destructor closes the window: its controls are hidden and the query box
    // loses the keyboard, none of which may reach this window's handlers by then.
    qApp->removeEventFilter(this);
    Edit1->disconnect(this);
}

void TForm1::setWindowColor(TColor color)
{
    m_windowColor = color;
    setOwnColor(this, color);
}

Panel *TForm1::makePanel(QWidget *parent, const char *name, Dock dock, const QRect &bounds,
                         const QString &caption, Panel *made)
{
    Panel *panel = made ? made : new Panel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setCaption(caption);
    panel->setAccessibleName(caption.isEmpty() ? QString::fromLatin1(name) : caption);
    setBounds(panel, bounds);
    setDock(panel, dock);
    return panel;
}

Panel *TForm1::makeButton(QWidget *parent, const char *name, Dock dock, const QRect &bounds,
                          const QString &caption, void (TForm1::*press)(QObject *, Qt::MouseButton))
{
    Panel *button = makePanel(parent, name, dock, bounds, caption);
    button->setPressable(true);
    button->setCaptionNaming([](const QString &shown) { return shown; });
    if (press) {
        connect(button, &Panel::mouseDown, this, [this, button, press](Qt::MouseButton pressed) {
            (this->*press)(button, pressed);
        });
    }
    return button;
}

void TForm1::connectDragSurface(Panel *surface)
{
    connect(surface, &Panel::mouseDown, this,
            [this, surface](Qt::MouseButton, const QPoint &pos) { FormMouseDown(surface, pos); });
    connect(surface, &Panel::mouseMove, this,
            [this, surface](const QPoint &pos) { FormMouseMove(surface, pos); });
    connect(surface, &Panel::mouseUp, this, [this, surface] { FormMouseUp(surface); });
}

void TForm1::connectHover(Panel *button)
{
    connect(button, &Panel::mouseEnter, this, [this, button] { Panel1MouseEnter(button); });
    connect(button, &Panel::mouseLeave, this, [this, button] { Panel1MouseLeave(button); });
}

void TForm1::createControls()
{
    Panel14 = makePanel(this, "Panel14", Dock::Top, {0, 0, 1200, TitleBarHeight});
    Panel14->setAccessibleName(QStringLiteral("Title bar"));
    connectDragSurface(Panel14);
    Panel3 = makePanel(this, "Panel3", Dock::Client, {0, 40, 1200, 640});
    Panel3->setAccessibleName(QStringLiteral("Client area"));
    createTitleBar();
    createClientArea();
}

void TForm1::createTitleBar()
{
    // The six captions that settings.txt may reword start as its defaults.
    const AppearanceSettings captions;
    Panel10 = makeButton(Panel14, "Panel10", Dock::Left, {0, 0, 142, 40}, captions.buttonEdit,
                         &TForm1::Panel10MouseDown);
    Panel5 = makeButton(Panel14, "Panel5", Dock::Left, {142, 0, 142, 40}, captions.buttonColor,
                        &TForm1::Panel5MouseDown);
    Panel11 = makeButton(Panel14, "Panel11", Dock::Left, {426, 0, 142, 40}, captions.buttonPage,
                         &TForm1::Panel11MouseDown);
    Panel28 = makeButton(Panel14, "Panel28", Dock::Left, {284, 0, 142, 40}, captions.buttonFolder,
                         &TForm1::Panel28MouseDown);
    Panel13 = makeButton(Panel14, "Panel13", Dock::Left, {568, 0, 71, 40}, QStringLiteral("?"),
                         &TForm1::Panel13MouseDown);
    Panel13->setCaptionNaming(fixedName(QStringLiteral("Help")));
    Panel4 = makeButton(Panel14, "Panel4", Dock::Right, {1129, 0, 71, 40}, QStringLiteral("x"),
                        &TForm1::Panel4MouseDown);
    setOwnFont(Panel4, ButtonSymbolFont);
    setOwnFontColor(Panel4, DefaultFontColor);
    Panel4->setCaptionNaming(fixedName(QStringLiteral("Close window")));
    Panel9 = makeButton(Panel14, "Panel9", Dock::Right, {1058, 0, 71, 40}, QStringLiteral("-"),
                        &TForm1::Panel9MouseDown);
    setOwnFont(Panel9, ButtonSymbolFont);
    setOwnFontColor(Panel9, DefaultFontColor);
    Panel9->setCaptionNaming(fixedName(QStringLiteral("Minimise")));
    Panel7 = makeButton(Panel14, "Panel7", Dock::Right, {916, 0, 71, 40}, QStringLiteral("<"),
                        &TForm1::Panel7MouseDown);
    Panel7->setCaptionNaming(fixedName(QStringLiteral("Zoom out")));
    Panel7->setKeyBinding(QStringLiteral("Ctrl+-"));
    Panel6 = makeButton(Panel14, "Panel6", Dock::Right, {987, 0, 71, 40}, QStringLiteral(">"),
                        &TForm1::Panel6MouseDown);
    Panel6->setCaptionNaming(fixedName(QStringLiteral("Zoom in")));
    Panel6->setKeyBinding(QStringLiteral("Ctrl+="));
    Panel1 = makeButton(Panel14, "Panel1", Dock::Left, {704, 0, 60, 40}, QStringLiteral("Search1"),
                        &TForm1::Panel1MouseDown);
    Panel18 = makePanel(Panel14, "Panel18", Dock::Left, {764, 0, 72, 40}, QStringLiteral("Load"));
    Panel20 = makePanel(Panel14, "Panel20", Dock::Left, {639, 0, 65, 40}, QStringLiteral("col"));
    // Helpers of the program's own: no user sees them, nor should a screen reader.
    for (Panel *helper : {Panel1, Panel18, Panel20}) {
        helper->hide();
        helper->setHiddenFromAssistiveTechnology(true);
    }
    for (Panel *button :
         {Panel10, Panel5, Panel11, Panel28, Panel13, Panel4, Panel9, Panel7, Panel6, Panel1})
        connectHover(button);
}

void TForm1::createClientArea()
{
    Panel27 = makePanel(Panel3, "Panel27", Dock::Right, {860, 40, 340, 600});
    Panel27->setAccessibleName(QStringLiteral("History and suggestions"));
    Panel22 = makePanel(Panel3, "Panel22", Dock::Client, {0, 40, 860, 600});
    Panel22->setAccessibleName(QStringLiteral("Engines"));
    Panel16 = makePanel(Panel3, "Panel16", Dock::Top, {0, 0, 1200, 40});
    Panel16->setAccessibleName(QStringLiteral("Search bar"));
    Panel16->setShowsCaption(false);
    setOwnColor(Panel16, DefaultWindowColor);
    setOwnFont(Panel16, ButtonSymbolFont);
    setOwnFontColor(Panel16, DefaultFontColor);
    createSearchBar();
    createLists();
    createEditor();
}

void TForm1::createSearchBar()
{
    Edit1 = new QueryEdit(Panel16);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Query"));
    setBounds(Edit1, {213, 0, 987, 40});
    setDock(Edit1, Dock::Client);
    setOwnFont(Edit1, QueryFont);
    setOwnFontColor(Edit1, DefaultFontColor);
    connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connect(Edit1, &QueryEdit::keyDown, this, &TForm1::Edit1KeyDown);
    connect(Edit1, &QueryEdit::keyUp, this, &TForm1::Edit1KeyUp);
    connect(Edit1, &QueryEdit::mouseDown, this, &TForm1::Edit1MouseDown);
    connect(Edit1, &QueryEdit::focusLost, this, [this] { showEngineKeyMarks(false); });
    connect(Edit1, &QueryEdit::pasteRefused, this, &TForm1::Edit1PasteRefused);

    Panel17 = makeButton(Panel16, "Panel17", Dock::Left, {71, 0, 71, 40}, QStringLiteral("x"),
                         &TForm1::Panel17MouseDown);
    Panel17->setCaptionNaming(fixedName(QStringLiteral("Clear query")));
    Panel17->setKeyBinding(QStringLiteral("Esc"));
    Panel21 = makeButton(Panel16, "Panel21", Dock::Left, {142, 0, 71, 40}, QStringLiteral("+"),
                         &TForm1::Panel21MouseDown);
    Panel21->setCaptionNaming(&goButtonName);
    Panel21->setKeyBinding(QStringLiteral("Return"));
    Panel24 = makeButton(Panel16, "Panel24", Dock::Left, {0, 0, 71, 40}, QString(),
                         &TForm1::Panel24MouseDown);
    Panel24->setCaptionNaming(&layoutIndicatorName);
    for (Panel *button : {Panel17, Panel21, Panel24})
        connectHover(button);
}

void TForm1::createLists()
{
    m_history = new TextListModel(this);
    m_suggestions = new TextListModel(this);
    const auto makeList = [this](const char *name, const QString &role, TextListModel *model,
                                 void (TForm1::*press)(QObject *, Qt::MouseButton)) {
        auto *list = new TextListView(Panel27);
        list->setObjectName(QString::fromLatin1(name));
        list->setAccessibleName(role);
        list->setModel(model);
        setBounds(list, {0, 0, 340, 600});
        setDock(list, Dock::Client);
        connect(list, &TextListView::mouseDown, this,
                [this, list, press](Qt::MouseButton button) { (this->*press)(list, button); });
        connect(list, &TextListView::enterPressed, this,
                [this, list, press] { (this->*press)(list, Qt::LeftButton); });
        connect(list, &TextListView::forgetPressed, this,
                [this, list] { forgetSelectedEntry(list); });
        return list;
    };
    ListBox2 = makeList("ListBox2", QStringLiteral("Suggestions"), m_suggestions,
                        &TForm1::ListBox2MouseDown);
    ListBox1 =
        makeList("ListBox1", QStringLiteral("History"), m_history, &TForm1::ListBox1MouseDown);
    // The suggestions lie behind the history and show only when it hides: a covered list
    // that stayed visible would be repainted, with the history over it, at every change.
    ListBox2->hide();
    // The suggestions are entries of the history: a row laid out for one list is
    // ready for the other.
    ListBox1->shareRowPainterWith(ListBox2);
}

void TForm1::createEditor()
{
    const AppearanceSettings captions;
    Panel12 = makePanel(Panel22, "Panel12", Dock::Client, {0, 0, 860, 600});
    Panel12->setAccessibleName(QStringLiteral("Engine list editor"));
    Panel12->hide();
    Panel23 = new EngineGrid(Panel22);
    makePanel(Panel22, "Panel23", Dock::Client, {0, 0, 860, 600}, {}, Panel23);
    Panel23->setAccessibleName(QStringLiteral("Engine buttons"));
    setOwnFont(Panel23, GridFont);
    setOwnFontColor(Panel23, DefaultFontColor);
    connectDragSurface(Panel23);

    Panel19 = makePanel(Panel12, "Panel19", Dock::Bottom, {0, 559, 860, 41});
    Panel19->setAccessibleName(QStringLiteral("Editor bar"));
    Memo1 = new EngineListEdit(Panel12);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Engine list"));
    setBounds(Memo1, {0, 0, 860, 559});
    setDock(Memo1, Dock::Client);
    Panel15 = makeButton(Panel19, "Panel15", Dock::Left, {0, 0, 130, 41}, captions.buttonSave,
                         &TForm1::Panel15MouseDown);
    Panel2 = makeButton(Panel19, "Panel2", Dock::Left, {130, 0, 130, 41}, captions.buttonClose,
                        &TForm1::Panel2MouseDown);
    for (Panel *button : {Panel15, Panel2})
        connectHover(button);
}

// The grid joins the chain just before the query box, so that Shift+Tab from the query
// reaches the engines at once and Tab from the query still leads to the list in front.
void TForm1::chainTabOrder()
{
    QWidget::setTabOrder(ListBox1, ListBox2);
    QWidget::setTabOrder(ListBox2, Memo1);
    QWidget::setTabOrder(Memo1, Panel23);
    QWidget::setTabOrder(Panel23, Edit1);
    QWidget::setTabOrder(Edit1, ListBox1);
}

void TForm1::bindKeys(Panel *button, QWidget *from, const QString &keys)
{
    button->setKeyBinding(keys);
    auto *shortcut = new QShortcut(QKeySequence(keys), from);
    shortcut->setContext(Qt::WidgetShortcut);
    // Held down, a key presses once: one box, one minimise, one colour dialog.
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, button, [button] { button->press(Qt::LeftButton); });
}

// The title bar's buttons: the letter of the caption with Alt, as a menu's would be, and
// the keys desktop programs give help, minimising and quitting. The editor's: Ctrl+S saves,
// Esc closes without saving.
void TForm1::bindButtonKeys()
{
    bindKeys(Panel10, Edit1, QStringLiteral("Alt+E"));
    const QList<std::pair<Panel *, QString>> titleBarKeys = {
        {Panel5, QStringLiteral("Alt+C")},  {Panel28, QStringLiteral("Alt+F")},
        {Panel11, QStringLiteral("Alt+P")}, {Panel13, QStringLiteral("F1")},
        {Panel9, QStringLiteral("Ctrl+M")}, {Panel4, QStringLiteral("Ctrl+Q")},
        {Panel24, QStringLiteral("Alt+L")}};
    // The title bar's keys work in the editor as well, so that they type no letter there
    // either; all but Alt+E, which would load the file again over the user's changes.
    for (const auto &[button, keys] : titleBarKeys) {
        bindKeys(button, Edit1, keys);
        bindKeys(button, Memo1, keys);
    }
    auto *ignored = new QShortcut(QKeySequence(QStringLiteral("Alt+E")), Memo1);
    ignored->setContext(Qt::WidgetShortcut);
    bindKeys(Panel15, Memo1, QStringLiteral("Ctrl+S"));
    bindKeys(Panel2, Memo1, QStringLiteral("Esc"));
}

void TForm1::announce(const QString &news)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != this)
        target = Edit1;
    // In the grid the marked button is the one a screen reader follows.
    if (target == Panel23) {
        const QList<EngineButton *> buttons = Panel23->buttons();
        if (const int current = Panel23->currentIndex(); current >= 0)
            target = buttons.at(current);
    }
    if (target->accessibleDescription() != news) {
        target->setAccessibleDescription(news);
    } else {
        // The same news again is news all the same.
        QAccessibleEvent changed(target, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
    emit announced(target, news);
}

void TForm1::updateGridReachability()
{
    Panel23->setKeyboardReachable(!Panel23->buttons().isEmpty() && Panel12->isHidden());
}

void TForm1::placeInitially()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    move(initialWindowPosition(size(), primary->geometry(), primary->availableGeometry(),
                               primary->virtualGeometry()));
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    dockChildren(this);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel)
        return zoomByWheel(watched, static_cast<QWheelEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

// Drag to move. The pointer's global movement since the press, added to where the
// window was at the press, gives the same result as client coordinates without the
// jitter of X11's asynchronous window moves.
void TForm1::FormMouseDown(QObject *, const QPoint &globalPos)
{
    m_dragArmed = true;
    m_windowPosAtPress = pos();
    m_pointerPosAtPress = globalPos;
}

void TForm1::FormMouseMove(QObject *, const QPoint &globalPos)
{
    if (!m_dragArmed)
        return;
    move(draggedWindowPosition(m_windowPosAtPress, m_pointerPosAtPress, globalPos));
}

void TForm1::FormMouseUp(QObject *)
{
    m_dragArmed = false;
}

void TForm1::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    FormMouseDown(this, event->globalPosition().toPoint());
}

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
        // "seach" is kept as the help box has always spelt it.
        QStringLiteral("Right click = paste from clipboard + seach."),
        QStringLiteral("Arrows UP/DOWN while typing = autocomplete from history."),
        QStringLiteral("ESC = clear search field."),
        rule,
    };
    return lines.join(u'\r');
}

void TForm1::Panel13MouseDown(QObject *, Qt::MouseButton)
{
    runReported(m_services, this, [this] {
        m_services.showMessage(this, QGuiApplication::applicationDisplayName(), helpText());
    });
}

void TForm1::comeForward(const QByteArray &startupId)
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // A summons is for a new query: the first key typed replaces the one left in the box,
    // as after a click past its end, while End or an arrow key keeps it.
    Edit1->selectAll();
    // A modal box (help, colours) keeps the keyboard: it comes forward with the window.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this) {
        m_services.activateWindow(modal, startupId);
        return;
    }
    Edit1->setFocus();
    m_services.activateWindow(this, startupId);
}

void TForm1::Panel9MouseDown(QObject *, Qt::MouseButton)
{
    if (!isMinimized())
        showMinimized();
}

void TForm1::Panel4MouseDown(QObject *, Qt::MouseButton)
{
    close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

} // namespace Tarvolin
