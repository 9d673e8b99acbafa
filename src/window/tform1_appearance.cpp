// SPDX-License-Identifier: GPL-3.0-or-later
// The colour theme, the colour dialog, hover highlighting and the settings file.
#include "appearance/settings.h"
#include "appearance/theme.h"
#include "textfiles/textlistfile.h"
#include "window/guard.h"
#include "window/ownstyle.h"
#include "window/tform1.h"

#include <QGuiApplication>

namespace Tarvolin {

void TForm1::Panel20Click(QObject *)
{
    const ThemeColors theme = computeTheme(m_windowColor, QGuiApplication::palette());
    setOwnColor(Panel16, theme.searchBar);
    setOwnFontColor(this, theme.formFontColor);
    setOwnFontColor(Panel16, theme.searchBarFontColor);
    setOwnFontColor(Edit1, theme.queryBoxFontColor);
    setOwnFontColor(Panel23, theme.gridFontColor);
    setOwnFontColor(Panel4, theme.closeButtonFontColor);
    setOwnFontColor(Panel9, theme.minimiseButtonFontColor);
    markSelectedRows(toQColor(theme.formFontColor, QGuiApplication::palette()),
                     toQColor(m_windowColor, QGuiApplication::palette()));
    Panel18Click(this);
}

// The selected row of a list is drawn in reverse: the window's text colour behind the
// window colour. The theme makes the two far apart, light or dark, whereas the desktop's
// selection colour may lie close to any window colour the user picks. Alike whether
// or not the window is active, so that the row stays plain when the keyboard is away.
void TForm1::markSelectedRows(const QColor &rowColour, const QColor &textColour)
{
    for (TextListView *list : {ListBox1, ListBox2}) {
        // Only these roles: the list follows its parent in every other.
        QPalette palette;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, rowColour);
            palette.setColor(group, QPalette::HighlightedText, textColour);
        }
        list->setPalette(palette);
    }
}

void TForm1::Panel5MouseDown(QObject *, Qt::MouseButton)
{
    runReported(m_services, this, [this] {
        const std::optional<QColor> picked =
            m_services.pickColor(this, toQColor(m_colorDialogColor, QGuiApplication::palette()));
        if (!picked)
            return;
        m_colorDialogColor = fromQColor(*picked);
        setWindowColor(m_colorDialogColor);
        Panel20Click(this);
    });
}

void TForm1::Panel1MouseEnter(QObject *sender)
{
    if (auto *panel = qobject_cast<Panel *>(sender))
        setOwnColor(panel, HoverColor);
}

void TForm1::Panel1MouseLeave(QObject *sender)
{
    if (auto *panel = qobject_cast<Panel *>(sender))
        setOwnColor(panel, std::nullopt);
}

void TForm1::loadSettings()
{
    const AppearanceSettings settings =
        parseSettings(LoadTextList(settingsPath(), SettingsFileLinesRead), {});
    setWindowColor(settings.windowColor);
    Panel5->setCaption(settings.buttonColor);
    Panel10->setCaption(settings.buttonEdit);
    Panel11->setCaption(settings.buttonPage);
    Panel15->setCaption(settings.buttonSave);
    Panel2->setCaption(settings.buttonClose);
    Panel28->setCaption(settings.buttonFolder);
    m_settingsLoaded = true;
}

void TForm1::saveSettings()
{
    AppearanceSettings settings;
    settings.windowColor = m_windowColor;
    settings.buttonColor = Panel5->caption();
    settings.buttonEdit = Panel10->caption();
    settings.buttonPage = Panel11->caption();
    settings.buttonSave = Panel15->caption();
    settings.buttonClose = Panel2->caption();
    settings.buttonFolder = Panel28->caption();
    SaveTextList(settingsPath(), settingsFileLines(settings));
}

} // namespace Tarvolin
