// The engine list, the engine grid and its buttons, the engine list editor, and
// opening targets through the desktop.
#include "app/alignlayout.h"
#include "app/guard.h"
#include "app/tform1.h"
#include "engines/enginebuttons.h"
#include "engines/engineentry.h"
#include "engines/gridgeometry.h"
#include "searchbar/addressdetection.h"
#include "searchbar/urlencode.h"
#include "textfiles/editorlines.h"
#include "textfiles/textlistfile.h"

#include <QFileInfo>

namespace Tarvolin {

// Builds the engine buttons from the text in Memo1 and opens what they point to. Each line's
// caption and address prefix go into a panel, the prefix as its hint; a click joins that hint to
// the text of Edit1, encodes the whole and hands it to the desktop. The editor loads the file into
// Memo1, and saving writes it back before Panel18Click rebuilds the grid from the same text.
void ApplyEngineEntry(QStringView line, TPanel *button)
{
    const std::optional<EngineEntry> entry = ParseEngineEntry(line);
    if (!entry)
        return;
    button->setCaption(entry->caption);
    button->setHint(entry->prefix);
}

void TForm1::LoadEngineList()
{
    Memo1->setText(NormalizeLineBreaks(ReadTextFile(searchPath())));
}

void TForm1::OpenTarget(const QString &target)
{
    services_.openTarget(DesktopOpenTarget(target));
}

void TForm1::ClearEngineButtons()
{
    // takeLast removes the pointer before the delete, so the list holds no dead button. Deletion
    // is immediate, so a button's own signal handler must not call this.
    while (!engineButtons_.isEmpty())
        delete engineButtons_.takeLast();
}

TEngineButton *TForm1::CreateEngineButton(const QRect &bounds, const QString &line,
                                          const QColor &stripColor)
{
    auto *button = new TEngineButton(Panel23, stripColor);
    engineButtons_.append(button);
    button->setGeometry(bounds);
    connect(button, &TPanel::mouseDown, this,
            [this, button](Qt::MouseButton pressed) { Panel1MouseDown(button, pressed); });
    connectHover(button);
    ApplyEngineEntry(line, button);
    // Runs after ApplyEngineEntry, which leaves the caption alone for an invalid line; such a line
    // still gets a button and its cell.
    button->setAccessibleName(button->caption().isEmpty() ? QStringLiteral("Engine button")
                                                          : button->caption());
    // Qt keeps a child hidden when it is added to a parent already on screen, until it is shown.
    button->show();
    return button;
}

void TForm1::Panel18Click(QObject *)
{
    RunGuarded([this] {
        ClearEngineButtons();
        // The views in lines point into this string, so it must outlive the loop; passing
        // Memo1->text() straight to EditorLines would leave them dangling.
        const QString text = Memo1->text();
        const QList<QStringView> lines = EditorLines(text);
        if (lines.isEmpty())
            return;
        ApplyEngineEntry(lines.first(), Panel1);
        const QColor stripColor = Panel16->palette().color(QPalette::Window);
        const QList<QRect> cells = EngineCells(Panel23->width(), Panel23->height(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            CreateEngineButton(cells.at(i), lines.at(i).toString(), stripColor);
    });
}

void TForm1::Panel1MouseDown(QObject *sender, Qt::MouseButton button)
{
    RunGuarded([&] {
        auto *panel = qobject_cast<TPanel *>(sender);
        if (!panel)
            return;
        if (button == Qt::RightButton) {
            ClearQuery();
            Edit1->pasteFromClipboard();
        }
        OpenTarget(URLEncode(panel->hint() + Edit1->text()));
        // History gets the plain query, not the encoded address, and only after OpenTarget has
        // returned without throwing.
        PromoteHistory(Edit1->text());
    });
}

void TForm1::Panel10MouseDown(QObject *, Qt::MouseButton)
{
    RunReported(services_, this, [this] {
        if (!QFileInfo::exists(searchPath()))
            return;
        Panel12->show();
        Panel12->raise();
        LoadEngineList();
    });
}

void TForm1::Panel15MouseDown(QObject *, Qt::MouseButton)
{
    RunGuarded([this] {
        // Written first: if this throws, the rebuild and the hide are skipped and the editor stays
        // open with its text.
        WriteTextFile(searchPath(), Memo1->text());
        Panel18Click(this);
        Panel12->hide();
    });
}

void TForm1::Panel2MouseDown(QObject *, Qt::MouseButton)
{
    Panel12->hide();
}

void TForm1::Panel28MouseDown(QObject *, Qt::MouseButton)
{
    RunGuarded([this] {
        if (!programDir_.isEmpty())
            OpenTarget(programDir_);
    });
}

void TForm1::Panel11MouseDown(QObject *, Qt::MouseButton)
{
    RunReported(services_, this, [this] { OpenTarget(QStringLiteral(TARVOLIN_HOME_PAGE)); });
}

} // namespace Tarvolin
