// The colour theme, the colour dialog, hover highlighting and the settings file.
#include "app/guard.h"
#include "app/tform1.h"
#include "appearance/settings.h"
#include "appearance/theme.h"
#include "textfiles/textlistfile.h"

namespace Tarvolin {

// Derives the window's colours from windowColor_, and moves that colour and the button captions
// between the controls and the settings file. A picked colour is stored first and then themed
// here, since the theme is computed from windowColor_. Panel18Click must stay last: it rebuilds
// the engine buttons with the strip colour it reads from Panel16's palette.
void TForm1::Panel20Click(QObject *)
{
    const ThemeColors theme = ComputeTheme(windowColor_);
    SetOwnColor(Panel16, theme.searchBar);
    SetOwnFontColor(this, theme.formFont);
    SetOwnFontColor(Panel16, theme.searchBarFont);
    SetOwnFontColor(Edit1, theme.editFont);
    SetOwnFontColor(Panel23, theme.gridFont);
    SetOwnFontColor(Panel4, theme.closeFont);
    SetOwnFontColor(Panel9, theme.minimiseFont);
    Panel18Click(this);
}

void TForm1::Panel5MouseDown(QObject *, Qt::MouseButton)
{
    RunReported(services_, this, [this] {
        const std::optional<QColor> picked = services_.pickColor(this, ToQColor(colorDialogColor_));
        if (!picked)
            return;
        // Remembered apart from windowColor_, so the next dialog opens on the last pick; a
        // cancelled dialog has returned before this and changes nothing.
        colorDialogColor_ = FromQColor(*picked);
        setWindowColor(colorDialogColor_);
        Panel20Click(this);
    });
}

void TForm1::Panel1MouseEnter(QObject *sender)
{
    if (auto *panel = qobject_cast<TPanel *>(sender))
        SetOwnColor(panel, HoverColor);
}

void TForm1::Panel1MouseLeave(QObject *sender)
{
    if (auto *panel = qobject_cast<TPanel *>(sender))
        SetOwnColor(panel, std::nullopt);
}

void TForm1::ApplySettings()
{
    // Parsing finishes before any control is touched, so a bad colour throws with the window
    // unchanged and settingsLoaded_ not set.
    const AppearanceSettings settings = ParseSettings(LoadTextList(settingsPath()), {});
    setWindowColor(settings.windowColor);
    Panel5->setCaption(settings.buttonColor);
    Panel10->setCaption(settings.buttonEdit);
    Panel11->setCaption(settings.buttonPage);
    Panel15->setCaption(settings.buttonSave);
    Panel2->setCaption(settings.buttonClose);
    Panel28->setCaption(settings.buttonFolder);
    settingsLoaded_ = true;
}

void TForm1::SaveSettings()
{
    AppearanceSettings settings;
    // Stored unresolved, so a system colour is written by name, as "clBtnFace", and still follows
    // the desktop when read back.
    settings.windowColor = windowColor_;
    settings.buttonColor = Panel5->caption();
    settings.buttonEdit = Panel10->caption();
    settings.buttonPage = Panel11->caption();
    settings.buttonSave = Panel15->caption();
    settings.buttonClose = Panel2->caption();
    settings.buttonFolder = Panel28->caption();
    SaveTextList(settingsPath(), SettingsLines(settings));
}

} // namespace Tarvolin
