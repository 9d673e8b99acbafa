// SPDX-License-Identifier: GPL-3.0-or-later
// The engine list, the engine grid and its buttons, the engine list editor, and
// opening targets through the desktop.
#include "engines/engineentry.h"
#include "engines/gridgeometry.h"
#include "searchbar/addressdetection.h"
#include "searchbar/urlencode.h"
#include "textfiles/editorlines.h"
#include "textfiles/textlistfile.h"
#include "window/guard.h"
#include "window/tform1.h"
#include "window/windowkeys.h"

#include <QAccessible>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace Tarvolin {
namespace {

// Keeps a control hidden for its lifetime, if it was shown.
class HiddenControl final
{
public:
    explicit HiddenControl(QWidget *control)
        : m_control(control)
        , m_wasHidden(control->isHidden())
    {
        m_control->hide();
    }
    ~HiddenControl()
    {
        if (!m_wasHidden)
            m_control->show();
    }
    HiddenControl(const HiddenControl &) = delete;
    HiddenControl &operator=(const HiddenControl &) = delete;

private:
    QWidget *m_control;
    bool m_wasHidden;
};

// Holds back, for its lifetime, what assistive technology would hear of single engine
// buttons: a rebuild hides, names and shows each new button (three or four events each,
// a burst of hundreds for a long list at every zoom step), while the grid's own hiding
// and showing says it all. Other events go on as usual.
class EngineButtonEventsHeld final
{
public:
    EngineButtonEventsHeld() { s_passOn = QAccessible::installUpdateHandler(&filter); }
    ~EngineButtonEventsHeld() { QAccessible::installUpdateHandler(s_passOn); }
    EngineButtonEventsHeld(const EngineButtonEventsHeld &) = delete;
    EngineButtonEventsHeld &operator=(const EngineButtonEventsHeld &) = delete;

private:
    static void filter(QAccessibleEvent *event)
    {
        if (qobject_cast<EngineButton *>(event->object()))
            return;
        // Sent on the way it would have gone without this filter.
        const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(s_passOn);
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(self);
    }

    static inline QAccessible::UpdateHandler s_passOn = nullptr;
};

} // namespace

void TForm1::loadEngineList()
{
    Memo1->setText(NormalizeLineBreaks(ReadTextFile(searchPath())));
}

bool TForm1::openTarget(const QString &target)
{
    return m_services.openTarget(desktopOpenTarget(target));
}

void TForm1::clearEngineButtons()
{
    while (!m_engineButtons.isEmpty())
        delete m_engineButtons.takeLast();
}

EngineButton *TForm1::createEngineButton(const QRect &bounds, const QString &line,
                                         const QColor &gridLineColor)
{
    auto *button = new EngineButton(Panel23, gridLineColor);
    m_engineButtons.append(button);
    button->setGeometry(bounds);
    // Every engine button shares one press handler, the hidden template button Panel1's:
    // it tells the buttons apart by the sender.
    connect(button, &Panel::mouseDown, this,
            [this, button](Qt::MouseButton pressed) { Panel1MouseDown(button, pressed); });
    connectHover(button);
    ApplyEngineEntry(line, button);
    if (const auto index = static_cast<int>(m_engineButtons.size() - 1); index < EngineKeyCount) {
        const QString digit = engineKeyDigit(index);
        button->setKeyBinding(QStringLiteral("Alt+") + digit);
        if (m_engineKeyMarksShown)
            button->setKeyMark(digit);
    }
    button->show();
    return button;
}

void TForm1::Panel18Click(QObject *)
{
    runGuarded([this] {
        const EngineButtonEventsHeld quiet;
        // The buttons come and go while the grid area is hidden, and appear with it. Each
        // control shown on its own while the pointer is over the window makes Qt ask the
        // X server where the pointer is (a round trip, for its enter and leave events):
        // a hundred buttons took most of a zoom step. Nothing is painted in between.
        // Not while it has the keyboard: hidden, it would hand the keyboard on.
        std::optional<HiddenControl> hiddenGrid;
        if (!Panel23->hasFocus())
            hiddenGrid.emplace(Panel23);
        clearEngineButtons();
        const QString text = Memo1->text();
        const QList<QStringView> lines = editorLineViews(text);
        if (lines.isEmpty())
            return;
        ApplyEngineEntry(lines.first(), Panel1);
        const QColor gridLineColor = Panel16->palette().color(QPalette::Window);
        const qsizetype count = std::min(lines.size(), MaxEngineButtons);
        const QList<QRect> cells = engineGridCells(Panel23->width(), Panel23->height(), count);
        for (qsizetype i = 0; i < count; ++i)
            createEngineButton(cells.at(i), lines.at(i).toString(), gridLineColor);
    });
    // Also after a rebuild that failed half-way: the grid holds what it holds.
    updateGridReachability();
}

void TForm1::Panel1MouseDown(QObject *sender, Qt::MouseButton button)
{
    runGuarded([&] {
        auto *panel = qobject_cast<Panel *>(sender);
        if (!panel)
            return;
        // A paste refused leaves the query as it was, and searches nothing.
        if (button == Qt::RightButton && !Edit1->replaceWithClipboard())
            return;
        const std::optional<QString> target = searchAddress(panel->address(), Edit1->text());
        if (!target)
            return;
        const bool opened = openTarget(*target);
        PromoteHistory(Edit1->text());
        searchDone();
        // An empty prefix leaves the query, an address, to be opened as it is.
        if (!opened)
            announce(QStringLiteral("Not opened: the desktop cannot open addresses"));
        else if (panel->address().trimmed().isEmpty())
            announce(QStringLiteral("Opened address"));
        else if (panel->caption().isEmpty())
            announce(QStringLiteral("Searched"));
        else
            announce(QStringLiteral("Searched with %1").arg(panel->caption()));
    });
}

void TForm1::Panel10MouseDown(QObject *, Qt::MouseButton)
{
    runReported(m_services, this, [this] {
        if (!QFileInfo::exists(searchPath()))
            return;
        Panel12->show();
        Panel12->raise();
        updateGridReachability();
        // The keyboard goes where the user is about to type, also when the file then
        // cannot be read and the editor shows what it held before.
        Memo1->setFocus();
        loadEngineList();
    });
}

void TForm1::Panel15MouseDown(QObject *, Qt::MouseButton)
{
    runGuarded([this] {
        WriteTextFile(searchPath(), Memo1->text());
        Panel18Click(this);
        closeEditor();
    });
}

void TForm1::Panel2MouseDown(QObject *, Qt::MouseButton)
{
    closeEditor();
}

void TForm1::closeEditor()
{
    Panel12->hide();
    updateGridReachability();
    // Back where the user searches.
    Edit1->setFocus();
}

void TForm1::Panel28MouseDown(QObject *, Qt::MouseButton)
{
    runGuarded([this] {
        if (!m_fileFolder.isEmpty())
            openTarget(m_fileFolder);
    });
}

void TForm1::Panel11MouseDown(QObject *, Qt::MouseButton)
{
    runReported(m_services, this, [this] {
        // The program's page is its manual; without one, nothing opens,
        // as when an open fails.
        const QString manual = manualPath();
        if (QFileInfo(manual).isFile())
            openTarget(QString::fromUtf8(QUrl::fromLocalFile(manual).toEncoded()));
    });
}

} // namespace Tarvolin
