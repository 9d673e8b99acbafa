// SPDX-License-Identifier: GPL-3.0-or-later
// The query box and its buttons, the history and suggestion lists, and the
// keyboard layout indicator.
#include "keyboard/keyboardlayout.h"
#include "keyboard/layoutretype.h"
#include "searchbar/addressdetection.h"
#include "searchbar/historyfile.h"
#include "searchbar/textlistmodel.h"
#include "searchbar/urlencode.h"
#include "textfiles/textlistfile.h"
#include "textfiles/textmatch.h"
#include "window/guard.h"
#include "window/tform1.h"
#include "window/windowkeys.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace Tarvolin {
namespace {

// A query shorter than this shows the whole history instead of suggestions: one or two
// characters would match nearly every entry.
constexpr qsizetype ShortQueryLength = 3;

// Shift, Ctrl and Alt (AltGr included), and the group-switch keys: on X11 a layout
// switch chord such as Alt+Shift may release as one of those instead of a modifier.
bool isLayoutSwitchKey(int key, quint32 keysym)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Mode_switch:
        return true;
    default:
        break;
    }
    constexpr quint32 FirstGroupKeysym = 0xFE06; // ISO_Group_Latch .. ISO_Last_Group_Lock
    constexpr quint32 LastGroupKeysym = 0xFE0F;
    return keysym >= FirstGroupKeysym && keysym <= LastGroupKeysym;
}

} // namespace

void TForm1::Edit1Change()
{
    const QString captionBefore = Panel21->caption();
    const QString query = Edit1->text();
    // First, and on its own: whatever fails later, Enter acts on the text the box shows.
    setGoTarget(query);
    runGuarded([this, &query] {
        if (m_walkedSuggestion && query != *m_walkedSuggestion)
            m_walkedSuggestion.reset();
        if (m_walkedHistoryEntry && query != *m_walkedHistoryEntry) {
            m_walkedHistoryEntry.reset();
            ListBox1->setSelectedIndex(-1);
        }
        // An entry walked to in the history stays in the list the user walks.
        if (m_walkedHistoryEntry)
            return;
        if (query.size() < ShortQueryLength) {
            showHistoryList();
            return;
        }
        refreshSuggestions();
    });
    announceQueryChange(captionBefore);
}

void TForm1::setGoTarget(const QString &query)
{
    std::optional<QString> target;
    if (query.size() >= ShortQueryLength)
        target = typedAddressTarget(query);
    if (target) {
        Panel21->setAddress(*target);
        Panel21->setCaption(QStringLiteral("URL"));
        return;
    }
    Panel21->setAddress(searchAddress(Panel1->address(), query).value_or(QString()));
    Panel21->setCaption(QStringLiteral("+"));
}

// What a change of the query changed that a listener cannot see: what Enter does now, and
// how many suggestions show. One announcement for both, and none when neither changed.
void TForm1::announceQueryChange(const QString &goCaptionBefore)
{
    QStringList news;
    if (Panel21->caption() != goCaptionBefore) {
        news.append(Panel21->caption() == QStringLiteral("URL")
                        ? QStringLiteral("Enter opens the address")
                        : QStringLiteral("Enter searches"));
    }
    const qsizetype suggestions = ListBox2->isHidden() ? -1 : m_suggestions->size();
    if (suggestions != m_announcedSuggestions) {
        if (suggestions > 0)
            news.append(suggestions == 1 ? QStringLiteral("1 suggestion")
                                         : QStringLiteral("%1 suggestions").arg(suggestions));
        else if (m_announcedSuggestions > 0)
            news.append(QStringLiteral("No suggestions"));
        m_announcedSuggestions = suggestions;
    }
    if (!news.isEmpty())
        announce(news.join(QStringLiteral(", ")));
}

void TForm1::clearQuery()
{
    // Clearing an empty box is a change too.
    if (Edit1->text().isEmpty())
        Edit1Change();
    else
        Edit1->clear();
}

void TForm1::refreshSuggestions()
{
    const QString query = Edit1->text();
    const int selected = ListBox2->selectedIndex();
    if (selected < 0 || query != m_suggestions->at(selected))
        m_suggestions->setMatches(*m_history, query);
    if (m_suggestions->size() > 0) {
        ListBox2->show();
        ListBox1->hide();
    }
}

void TForm1::showHistoryList()
{
    ListBox1->show();
    ListBox2->hide();
}

void TForm1::PromoteHistory(const QString &text)
{
    if (isBlankQuery(text))
        return;
    // The search itself took the whole text; the history keeps its start.
    const QString entry = historyEntry(text);
    const qsizetype row = FindEntry(m_history->texts(), entry);
    if (row < 0)
        m_history->insertAtTop(entry);
    else
        m_history->moveToTop(row);
}

void TForm1::searchDone()
{
    // The next query the user types replaces this one.
    Edit1->selectAll();
}

void TForm1::selectSuggestion(int row)
{
    if (!m_walkedSuggestion)
        m_queryBeforeWalk = Edit1->text();
    m_walkedSuggestion = m_suggestions->at(row);
    // The selection first, so that the change handling finds the query equal to it.
    ListBox2->setSelectedIndex(row);
    Edit1->setText(m_suggestions->at(row));
    Edit1->setCursorPosition(static_cast<int>(Edit1->text().size()));
}

void TForm1::selectNextSuggestion()
{
    const auto count = static_cast<int>(m_suggestions->size());
    if (count == 0)
        return;
    const int selected = ListBox2->selectedIndex();
    selectSuggestion(selected < 0 || selected == count - 1 ? 0 : selected + 1);
}

void TForm1::selectPreviousSuggestion()
{
    const auto count = static_cast<int>(m_suggestions->size());
    if (count == 0)
        return;
    const int selected = ListBox2->selectedIndex();
    selectSuggestion(selected > 0 ? selected - 1 : count - 1);
}

void TForm1::selectHistoryEntry(int row)
{
    if (!m_walkedHistoryEntry)
        m_queryBeforeWalk = Edit1->text();
    m_walkedHistoryEntry = m_history->at(row);
    ListBox1->setSelectedIndex(row);
    ListBox1->scrollTo(ListBox1->model()->index(row, 0));
    Edit1->setText(*m_walkedHistoryEntry);
    Edit1->setCursorPosition(static_cast<int>(Edit1->text().size()));
}

void TForm1::selectOlderHistoryEntry()
{
    const auto count = static_cast<int>(m_history->size());
    if (count == 0)
        return;
    const int selected = m_walkedHistoryEntry ? ListBox1->selectedIndex() : -1;
    selectHistoryEntry(std::min(selected + 1, count - 1));
}

void TForm1::selectNewerHistoryEntry()
{
    if (!m_walkedHistoryEntry)
        return;
    const int selected = ListBox1->selectedIndex();
    if (selected > 0) {
        selectHistoryEntry(selected - 1);
        return;
    }
    // Below the newest entry lies the query the walk started from.
    m_walkedHistoryEntry.reset();
    ListBox1->setSelectedIndex(-1);
    Edit1->setText(m_queryBeforeWalk);
    Edit1->setCursorPosition(static_cast<int>(Edit1->text().size()));
}

void TForm1::forgetEntry(QString text)
{
    QString restored;
    if ((m_walkedSuggestion && *m_walkedSuggestion == text) ||
        (m_walkedHistoryEntry && *m_walkedHistoryEntry == text)) {
        restored = m_queryBeforeWalk == text ? QString() : m_queryBeforeWalk;
        m_walkedSuggestion.reset();
        m_walkedHistoryEntry.reset();
    }
    QWidget *const keyboardWasIn = QApplication::focusWidget();
    // Row by row, so that the lists keep their place and screen readers hear of each row.
    m_history->removeAll(text);
    m_suggestions->removeAll(text);
    if (Edit1->text() == text)
        Edit1->setText(restored);
    // A list hidden with the keyboard in it would hand the keyboard on along the Tab chain,
    // to the engine buttons; the user goes on typing in the query box instead.
    if (keyboardWasIn && keyboardWasIn->isHidden())
        Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm1::forgetSelectedEntry(TextListView *list)
{
    runGuarded([this, list] {
        const int selected = list->selectedIndex();
        if (selected < 0)
            return;
        const TextListModel *model = list == ListBox1 ? m_history : m_suggestions;
        forgetEntry(model->at(selected));
    });
}

void TForm1::Panel21MouseDown(QObject *, Qt::MouseButton)
{
    runGuarded([this] {
        const QString target = Panel21->address();
        if (target.isEmpty())
            return;
        const bool opened = openTarget(target);
        PromoteHistory(Edit1->text());
        searchDone();
        if (!opened)
            announce(QStringLiteral("Not opened: the desktop cannot open addresses"));
        else if (Panel21->caption() == QStringLiteral("URL"))
            announce(QStringLiteral("Opened address"));
        else
            announce(QStringLiteral("Searched with %1").arg(Panel1->caption()));
    });
}

void TForm1::Edit1KeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    runGuarded([this, &key, modifiers] {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            Panel21MouseDown(Panel21, Qt::LeftButton);
        // The arrows walk the list the user sees: the suggestions as a list, the history
        // as a shell does, Up taking the newest query first.
        const bool historyShows = !ListBox1->isHidden();
        if (key == Qt::Key_Down) {
            if (historyShows)
                selectNewerHistoryEntry();
            else
                selectNextSuggestion();
        }
        if (key == Qt::Key_Up) {
            if (historyShows)
                selectOlderHistoryEntry();
            else
                selectPreviousSuggestion();
        }
        if (key == Qt::Key_Escape) {
            const bool alreadyEmpty = Edit1->text().isEmpty();
            Panel17MouseDown(Panel17, Qt::LeftButton);
            // A second Esc dismisses the window as "-" does; Esc held down after
            // clearing a query does not.
            if (alreadyEmpty && !Edit1->keyRepeats())
                Panel9MouseDown(Panel9, Qt::LeftButton);
        }
        // Shift+Delete forgets an entry walked to, instead of cutting its text.
        const std::optional<QString> walked =
            m_walkedSuggestion ? m_walkedSuggestion : m_walkedHistoryEntry;
        if (isForgetKey(key, modifiers) && (modifiers & Qt::ShiftModifier) && walked &&
            Edit1->text() == *walked) {
            key = 0;
            forgetEntry(*walked);
        }
        if (isRetypeKey(key, modifiers)) {
            key = 0;
            retypeQueryInNextLayout();
        }
        // The keys below stand for presses on buttons; the box never sees them, so that
        // Alt+1 does not type a "1" after the search.
        if (isAltAlone(key, modifiers))
            showEngineKeyMarks(true);
        if (const int engine = engineKeyIndex(key, modifiers); engine >= 0) {
            key = 0;
            if (engine < m_engineButtons.size())
                Panel1MouseDown(m_engineButtons.at(engine), Qt::LeftButton);
        }
        if (isZoomInKey(key, modifiers)) {
            key = 0;
            Panel6MouseDown(Panel6, Qt::LeftButton);
        }
        if (isZoomOutKey(key, modifiers)) {
            key = 0;
            Panel7MouseDown(Panel7, Qt::LeftButton);
        }
    });
}

void TForm1::replayTypedKeys(const QList<TypedKey> &keys)
{
    // After a start-up that stopped early no control was given the keyboard: the keys go
    // nowhere rather than into a query box the user never saw take them.
    if (!m_startUpCompleted)
        return;
    // Dead keys and Compose sequences make their characters as they do when typed live.
    for (const TypedKey &typed : composeTypedKeys(keys)) {
        // Looked up for each key: a key may move the keyboard (Tab) or open a box. A window
        // that is not active yet types into the control that has its focus.
        QWidget *target = QApplication::focusWidget();
        if (!target)
            target = focusWidget();
        if (!target)
            continue;
        QKeyEvent event(typed.pressed ? QEvent::KeyPress : QEvent::KeyRelease, typed.key,
                        typed.modifiers, typed.keycode, typed.keysym, typed.state, typed.text);
        QCoreApplication::sendEvent(target, &event);
    }
}

void TForm1::Panel17MouseDown(QObject *, Qt::MouseButton)
{
    runReported(m_services, this, [this] {
        clearQuery();
        showHistoryList();
        refreshKeyboardLayoutIndicator();
    });
}

void TForm1::Edit1MouseDown(Qt::MouseButton)
{
    runReported(m_services, this, [this] {
        if (Edit1->cursorPosition() >= Edit1->text().size())
            Edit1->selectAll();
        refreshKeyboardLayoutIndicator();
    });
}

// Said at once: a paste that does nothing, silently, would look like a fault.
void TForm1::Edit1PasteRefused(qsizetype length)
{
    runReported(m_services, this, [this, length] {
        m_services.showMessage(
            this, QGuiApplication::applicationDisplayName(),
            QStringLiteral("The text was not pasted: it has %1 characters, and a query "
                           "holds at most %2.")
                .arg(length)
                .arg(QueryEdit::MaxQueryLength));
    });
}

void TForm1::Edit1KeyUp(int key, quint32 keysym)
{
    runReported(m_services, this, [this, key, keysym] {
        if (key == Qt::Key_Alt)
            showEngineKeyMarks(false);
        if (isLayoutSwitchKey(key, keysym))
            refreshKeyboardLayoutIndicator();
    });
}

void TForm1::showEngineKeyMarks(bool shown)
{
    m_engineKeyMarksShown = shown;
    for (int i = 0; i < m_engineButtons.size() && i < EngineKeyCount; ++i)
        m_engineButtons.at(i)->setKeyMark(shown ? engineKeyDigit(i) : QString());
}

void TForm1::Panel24MouseDown(QObject *, Qt::MouseButton)
{
    runReported(m_services, this, [this] {
        m_services.lockNextKeyboardLayout();
        refreshKeyboardLayoutIndicator();
    });
}

void TForm1::refreshKeyboardLayoutIndicator()
{
    Panel24->setCaption(KeyboardLayoutTag([this] { return m_services.activeKeyboardLayout(); }));
}

void TForm1::retypeQueryInNextLayout()
{
    // Read at each press: the user may have switched layouts, or loaded others, since.
    const LayoutKeymap keymap = m_services.keyboardKeymap();
    if (keymap.layoutCount() < 2)
        return;
    const QString text = Edit1->text();
    const bool selected = Edit1->hasSelectedText();
    const int cursor = Edit1->cursorPosition();
    const int start = selected ? Edit1->selectionStart() : 0;
    const int length = selected ? Edit1->selectionLength() : static_cast<int>(text.size());
    const QString typed = text.mid(start, length);
    const QString retyped =
        retypeInLayout(keymap, keymap.activeLayout(), keymap.nextLayout(), typed);
    // The box would keep only the start of a longer query, perhaps half a character.
    const qsizetype retypedLength = text.size() - length + retyped.size();
    if (retypedLength > QueryEdit::MaxQueryLength) {
        m_services.showMessage(
            this, QGuiApplication::applicationDisplayName(),
            QStringLiteral("The query was not typed again: it would have %1 characters, and "
                           "a query holds at most %2.")
                .arg(retypedLength)
                .arg(QueryEdit::MaxQueryLength));
        return;
    }
    if (retyped != typed) {
        // One edit of the box: its change handling runs once, for the new text, and
        // Ctrl+Z brings back what was typed.
        Edit1->setSelection(start, length);
        Edit1->insert(retyped);
        // A selection stays selected, so that the next press goes on with it.
        if (selected)
            Edit1->setSelection(start, static_cast<int>(retyped.size()));
        else
            Edit1->setCursorPosition(std::min(cursor, static_cast<int>(Edit1->text().size())));
    }
    m_services.lockNextKeyboardLayout();
    refreshKeyboardLayoutIndicator();
}

void TForm1::ListBox1MouseDown(QObject *, Qt::MouseButton)
{
    runGuarded([this] {
        const int selected = ListBox1->selectedIndex();
        if (selected < 0)
            return;
        Edit1->setText(m_history->at(selected));
        Edit1->setFocus();
    });
}

void TForm1::ListBox2MouseDown(QObject *, Qt::MouseButton)
{
    runGuarded([this] {
        const int selected = ListBox2->selectedIndex();
        if (selected < 0)
            return;
        Edit1->setText(m_suggestions->at(selected));
        Edit1->setFocus();
    });
}

void TForm1::loadHistory()
{
    QStringList entries = LoadTextList(historyPath(), HistoryFileEntries);
    for (QString &entry : entries) {
        if (entry.size() > MaxHistoryEntryLength)
            entry = historyEntry(entry);
    }
    m_history->setTexts(std::move(entries));
    m_historyLoaded = true;
}

// A copy is cut for the file: the list in the window keeps every entry, so that a run
// that goes on after a save (a logout the user cancelled) still suggests them all.
void TForm1::saveHistory()
{
    SaveTextList(historyPath(), historyFileLines(m_history->texts()));
}

} // namespace Tarvolin
