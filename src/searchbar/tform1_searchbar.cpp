// The query box and its buttons, the history and suggestion lists, and the
// keyboard layout indicator.
#include "app/guard.h"
#include "app/tform1.h"
#include "searchbar/addressdetection.h"
#include "searchbar/keyboardlayout.h"
#include "searchbar/textlistmodel.h"
#include "searchbar/urlencode.h"
#include "textfiles/textlistfile.h"
#include "textfiles/textmatch.h"

namespace Tarvolin {
namespace {

// Keeps the query box, its target address, the two lists and the layout indicator in step. An edit
// of the box writes the target into Panel21's hint; a click on Panel21, or Return, opens that hint
// and then promotes the query in history_. Below three characters the history list is shown; from
// three on, suggestions_ is matched against history_, and the history list is hidden if anything
// matches. LoadHistory, CutHistory and SaveHistory handle history_ as a whole.
constexpr qsizetype ShortQueryLength = 3;
constexpr qsizetype HistoryFileEntries = 401;

// Shift, Ctrl and Alt (AltGr included), and the group-switch keys: on X11 a layout
// switch chord such as Alt+Shift may release as one of those instead of a modifier.
bool IsLayoutRefreshKey(int key, quint32 keysym)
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
    // Keys not listed above are judged by their raw symbol, both ends included: 0xFE08 counts,
    // 0xFE05 does not.
    constexpr quint32 FirstGroupKeysym = 0xFE06; // ISO_Group_Latch .. ISO_Last_Group_Lock
    constexpr quint32 LastGroupKeysym = 0xFE0F;
    return keysym >= FirstGroupKeysym && keysym <= LastGroupKeysym;
}

} // namespace

void TForm1::Edit1Change()
{
    RunGuarded([this] {
        const QString query = Edit1->text();
        const QString searchTarget = URLEncode(Panel1->hint() + query);
        // Set before the length check, so that a query of one or two characters can be opened too.
        Panel21->setHint(searchTarget);
        Panel21->setCaption(QStringLiteral("+"));
        if (query.size() < ShortQueryLength) {
            ShowHistoryList();
            return;
        }
        // A typed address replaces the search target set above; the suggestions are refreshed
        // either way.
        if (const std::optional<QString> typed = TypedAddressTarget(query)) {
            Panel21->setHint(*typed);
            Panel21->setCaption(QStringLiteral("URL"));
        }
        RefreshSuggestions();
    });
}

void TForm1::ClearQuery()
{
    // Clearing an empty box is a change too.
    if (Edit1->text().isEmpty())
        Edit1Change();
    else
        Edit1->clear();
}

void TForm1::RefreshSuggestions()
{
    const QString query = Edit1->text();
    const int selected = ListBox2->selectedIndex();
    // A query equal to the selected row came from that row, so the list stays as it is. Matching
    // again would replace the rows that the arrow keys are stepping through.
    if (selected < 0 || query != suggestions_->at(selected))
        suggestions_->setMatches(*history_, query);
    if (suggestions_->size() > 0)
        ListBox1->hide();
}

void TForm1::ShowHistoryList()
{
    ListBox1->show();
}

void TForm1::PromoteHistory(const QString &text)
{
    if (text.isEmpty())
        return;
    // A known text is moved, not inserted again, so promoting it adds no second row.
    const qsizetype row = FindEntry(history_->texts(), text);
    if (row < 0)
        history_->insertAtTop(text);
    else
        history_->moveToTop(row);
}

void TForm1::SelectSuggestion(int row)
{
    // The selection first, so that the change handling finds the query equal to it.
    ListBox2->setSelectedIndex(row);
    Edit1->setText(suggestions_->at(row));
    Edit1->setCursorPosition(static_cast<int>(Edit1->text().size()));
}

void TForm1::NextSuggestion()
{
    const auto count = static_cast<int>(suggestions_->size());
    if (count == 0)
        return;
    const int selected = ListBox2->selectedIndex();
    // Wraps at the end: with 3 rows, no selection gives 0, 0 gives 1, and 2 gives 0.
    SelectSuggestion(selected < 0 || selected == count - 1 ? 0 : selected + 1);
}

void TForm1::PreviousSuggestion()
{
    const auto count = static_cast<int>(suggestions_->size());
    if (count == 0)
        return;
    const int selected = ListBox2->selectedIndex();
    // No selection and row 0 both go to the last row: with 3 rows, -1 and 0 give 2, and 2 gives 1.
    SelectSuggestion(selected > 0 ? selected - 1 : count - 1);
}

void TForm1::Panel21MouseDown(QObject *, Qt::MouseButton)
{
    RunGuarded([this] {
        const QString target = Panel21->hint();
        if (target.isEmpty())
            return;
        // Opening comes first: if it throws, the query is not promoted.
        OpenTarget(target);
        PromoteHistory(Edit1->text());
    });
}

void TForm1::Edit1KeyDown(int key)
{
    RunGuarded([this, key] {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            Panel21MouseDown(Panel21, Qt::LeftButton);
        if (key == Qt::Key_Down)
            NextSuggestion();
        if (key == Qt::Key_Up)
            PreviousSuggestion();
        if (key == Qt::Key_Escape)
            Panel17MouseDown(Panel17, Qt::LeftButton);
    });
}

void TForm1::Panel17MouseDown(QObject *, Qt::MouseButton)
{
    RunReported(services_, this, [this] {
        ClearQuery();
        ShowHistoryList();
        RefreshLayoutIndicator();
    });
}

void TForm1::Edit1MouseDown(Qt::MouseButton)
{
    RunReported(services_, this, [this] {
        // A cursor at the end selects the whole text, so that typing replaces it; one inside the
        // text is left for editing.
        if (Edit1->cursorPosition() >= Edit1->text().size())
            Edit1->selectAll();
        RefreshLayoutIndicator();
    });
}

void TForm1::Edit1KeyUp(int key, quint32 keysym)
{
    RunReported(services_, this, [this, key, keysym] {
        if (IsLayoutRefreshKey(key, keysym))
            RefreshLayoutIndicator();
    });
}

void TForm1::Panel24MouseDown(QObject *, Qt::MouseButton)
{
    RunReported(services_, this, [this] {
        // The switch comes before the refresh, which reads the layout anew for the caption.
        services_.lockNextKeyboardLayout();
        RefreshLayoutIndicator();
    });
}

void TForm1::RefreshLayoutIndicator()
{
    Panel24->setCaption(KeyboardLayoutTag(services_));
}

void TForm1::ListBox1MouseDown(QObject *, Qt::MouseButton)
{
    RunGuarded([this] {
        const int selected = ListBox1->selectedIndex();
        if (selected < 0)
            return;
        Edit1->setText(history_->at(selected));
        Edit1->setFocus();
    });
}

void TForm1::ListBox2MouseDown(QObject *, Qt::MouseButton)
{
    RunGuarded([this] {
        const int selected = ListBox2->selectedIndex();
        if (selected < 0)
            return;
        // The text equals the selected row, so RefreshSuggestions keeps the list.
        Edit1->setText(suggestions_->at(selected));
        Edit1->setFocus();
    });
}

void TForm1::LoadHistory()
{
    history_->setTexts(LoadTextList(historyPath()));
    // Set last: a load that throws does not mark the history as loaded.
    historyLoaded_ = true;
}

void TForm1::CutHistory()
{
    history_->truncate(HistoryFileEntries);
}

void TForm1::SaveHistory()
{
    // Writes every row and applies no limit itself; only an earlier CutHistory bounds what is
    // saved here.
    SaveTextList(historyPath(), history_->texts());
}

} // namespace Tarvolin
