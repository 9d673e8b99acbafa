// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/fakedesktopservices.h"
#include "common/filebytes.h"
#include "common/typing.h"
#include "common/utf16file.h"
#include "common/utf8file.h"
#include "searchbar/textlistmodel.h"
#include "window/ownstyle.h"
#include "window/tform1.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace Tarvolin {

// Engine lists the widget tests share.
inline const QString ExampleEngine = QStringLiteral("Example|https://example.com/search?q=");
inline const QStringList WebAndWikiEngines = {QStringLiteral("Web|https://web.example/search?q="),
                                              QStringLiteral("Wiki|https://wiki.example/?s=")};

// How far the window is shown before a test goes on: on the screen, or on the screen
// and active, with the keyboard.
enum class Shown { Exposed, Active };

class FormFixture;

// A control's role as a row of a test table holds it: the fixture's accessor for it,
// role<&FormFixture::goButton>, whatever type of control the accessor gives.
class Role final
{
public:
    using Accessor = QWidget *(*)(const FormFixture &);

    constexpr Role() = default;
    constexpr explicit Role(Accessor accessor)
        : m_accessor(accessor)
    {}

    // The control in the window the fixture holds.
    QWidget *operator()(const FormFixture &window) const { return m_accessor(window); }

private:
    Accessor m_accessor = nullptr;
};

template <auto accessor>
inline constexpr Role role{
    [](const FormFixture &window) -> QWidget * { return (window.*accessor)(); }};

// The window over a fresh file folder of its own, with the desktop stand-in.
// A test puts the files and the desktop's answers in place, makes the window and
// drives it as the user does: it finds a control by its role, presses it and types
// into it. The start-up timer is held back, so that each test decides when the
// start-up runs.
class FormFixture final
{
public:
    enum class StartupTimer { Held, Running };

    QTemporaryDir dir;
    FakeDesktopServices services;
    std::unique_ptr<TForm1> form;

    // The file folder and its three files.

    QString fileFolder() const { return m_fileFolder; }
    // Makes a folder of that name inside the fixture's folder the file folder.
    [[nodiscard]] bool useFileFolder(const QString &name)
    {
        if (!QDir(dir.path()).mkpath(name))
            return false;
        m_fileFolder = dir.filePath(name);
        return true;
    }
    QString filePath(const QString &name) const { return m_fileFolder + u'/' + name; }
    QString settingsPath() const { return filePath(QStringLiteral("settings.txt")); }
    QString searchPath() const { return filePath(QStringLiteral("search.txt")); }
    QString historyPath() const { return filePath(QStringLiteral("hist.txt")); }

    // Made by the tests' own encoders: lines in the program's format (UTF-8, each line
    // followed by LF), or the engine list as the editor holds it, in the form of earlier
    // versions (UTF-16LE with its mark, as the text is, CR LF and all).
    void writeList(const QString &name, const QStringList &lines) const
    {
        writeFile(name, utf8FileBytes(lines));
    }
    void writeSettings(const QStringList &lines) const
    {
        writeList(QStringLiteral("settings.txt"), lines);
    }
    void writeEngineList(const QStringList &lines) const
    {
        writeList(QStringLiteral("search.txt"), lines);
    }
    void writeEngineText(const QString &text) const
    {
        writeFile(QStringLiteral("search.txt"), utf16TextBytes(text));
    }
    void writeHistory(const QStringList &lines) const
    {
        writeList(QStringLiteral("hist.txt"), lines);
    }
    [[nodiscard]] bool writeFileBytes(const QString &name, const QByteArray &bytes) const
    {
        return writeBytes(filePath(name), bytes);
    }
    // The bytes made the whole file; a failure to write them fails the test.
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QVERIFY2(writeBytes(filePath(name), bytes), qPrintable(filePath(name)));
    }

    // A file of lines read back by the tests' own decoder; one that cannot be read, or
    // is not in the program's format, gives one line that says why.
    QStringList readList(const QString &name) const { return utf8FileLines(fileBytes(name)); }
    QByteArray fileBytes(const QString &name) const { return readBytes(filePath(name)); }

    // A directory where the program expects the file: it exists, but cannot be read or
    // written as a file.
    [[nodiscard]] bool replaceByDirectory(const QString &name) const
    {
        QFile::remove(filePath(name));
        return QDir(m_fileFolder).mkdir(name);
    }

    // The window.

    // A new window over the directory as it is now; the one made before, if any, is
    // destroyed first.
    TForm1 &createForm(StartupTimer timer = StartupTimer::Held)
    {
        form.reset();
        form = std::make_unique<TForm1>(services, m_fileFolder);
        if (timer == StartupTimer::Held)
            startupTimer()->stop();
        return *form;
    }

    // Shows the window, made first if there is none.
    [[nodiscard]] bool show(Shown shown)
    {
        if (!form)
            createForm();
        form->show();
        if (shown == Shown::Exposed)
            return QTest::qWaitForWindowExposed(form.get());
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get());
    }

    // The start-up, run by the timer's event as in a real run.
    void startUp() { QMetaObject::invokeMethod(startupTimer(), "timeout"); }

    // The start-up of a window shown first; false if it never came on the screen.
    [[nodiscard]] bool start(Shown shown)
    {
        if (!show(shown))
            return false;
        startUp();
        return true;
    }

    // The window as the key and accessibility tests want it: the engines given, a
    // history, the manual, two layouts, and "cats" typed; the engine list editor open
    // when asked. False if a file could not be written or the window never came active.
    [[nodiscard]] bool startWithQueryTyped(const QStringList &engines, bool editorOpen)
    {
        services.layouts = {{QStringLiteral("us"), QString()}, {QStringLiteral("de"), QString()}};
        writeEngineList(engines);
        writeHistory({QStringLiteral("older")});
        if (!writeFileBytes(QStringLiteral("manual.html"), "<!DOCTYPE html>\n") ||
            !start(Shown::Active))
            return false;
        type(QStringLiteral("cats"));
        if (editorOpen)
            QTest::mousePress(editButton(), Qt::LeftButton);
        return true;
    }

    // The start-up of a window that stays hidden, made first if there is none.
    void startHidden()
    {
        if (!form)
            createForm();
        startUp();
    }

    // Closes the window and starts a new one, hidden, over the same files.
    TForm1 &restart()
    {
        form->close();
        createForm();
        startUp();
        return *form;
    }

    // A control of the window, found by its name as the user's tools find it. The
    // window itself answers to its own name, "Form1". Tests use the roles below.
    template <typename Control = Panel>
    Control *control(const QString &name) const
    {
        if (name == form->objectName()) {
            if (auto *window = qobject_cast<Control *>(form.get()))
                return window;
        }
        auto *found = form->findChild<Control *>(name);
        if (!found)
            qFatal("The window has no control %s of that kind", qPrintable(name));
        return found;
    }

    // Each control by its role; the window's own names stay in this one place.

    // The window itself.
    TForm1 *mainWindow() const { return form.get(); }

    // The title bar and its buttons.
    Panel *titleBar() const { return control(QStringLiteral("Panel14")); }
    Panel *editButton() const { return control(QStringLiteral("Panel10")); }
    Panel *colorButton() const { return control(QStringLiteral("Panel5")); }
    Panel *pageButton() const { return control(QStringLiteral("Panel11")); }
    Panel *folderButton() const { return control(QStringLiteral("Panel28")); }
    Panel *helpButton() const { return control(QStringLiteral("Panel13")); }
    Panel *closeButton() const { return control(QStringLiteral("Panel4")); }
    Panel *minimiseButton() const { return control(QStringLiteral("Panel9")); }
    Panel *zoomOutButton() const { return control(QStringLiteral("Panel7")); }
    Panel *zoomInButton() const { return control(QStringLiteral("Panel6")); }
    // The hidden button that holds the default engine (the first engine line).
    Panel *defaultEngine() const { return control(QStringLiteral("Panel1")); }
    // The hidden buttons whose clicks only the program makes: rebuild the engine grid,
    // apply the colour theme.
    Panel *rebuildGridCommand() const { return control(QStringLiteral("Panel18")); }
    Panel *applyThemeCommand() const { return control(QStringLiteral("Panel20")); }
    // The areas of the window.
    Panel *clientArea() const { return control(QStringLiteral("Panel3")); }
    Panel *listArea() const { return control(QStringLiteral("Panel27")); }
    Panel *contentArea() const { return control(QStringLiteral("Panel22")); }
    Panel *gridArea() const { return control(QStringLiteral("Panel23")); }
    // The search bar.
    Panel *searchBar() const { return control(QStringLiteral("Panel16")); }
    QueryEdit *queryBox() const { return control<QueryEdit>(QStringLiteral("Edit1")); }
    Panel *clearButton() const { return control(QStringLiteral("Panel17")); }
    Panel *goButton() const { return control(QStringLiteral("Panel21")); }
    Panel *layoutIndicator() const { return control(QStringLiteral("Panel24")); }
    // The frame drawn around the control that has the keyboard.
    QWidget *focusMark() const { return control<QWidget>(QStringLiteral("focusMark")); }
    // The lists.
    TextListView *historyList() const { return control<TextListView>(QStringLiteral("ListBox1")); }
    TextListView *suggestionList() const
    {
        return control<TextListView>(QStringLiteral("ListBox2"));
    }
    // The engine list editor.
    Panel *editor() const { return control(QStringLiteral("Panel12")); }
    Panel *editorBar() const { return control(QStringLiteral("Panel19")); }
    EngineListEdit *engineListEdit() const
    {
        return control<EngineListEdit>(QStringLiteral("Memo1"));
    }
    Panel *saveButton() const { return control(QStringLiteral("Panel15")); }
    Panel *editorCloseButton() const { return control(QStringLiteral("Panel2")); }
    QTimer *startupTimer() const { return control<QTimer>(QStringLiteral("Timer1")); }
    EngineButton *engineButton(int index) const { return form->engineButtons().at(index); }

    // What no input reaches: the two command handlers that only the program calls.

    // The engine grid rebuilt from the editor text.
    void rebuildGrid() { form->Panel18Click(form->Panel18); }
    void applyTheme() { form->Panel20Click(form->Panel20); }
    // The lines joined with CR LF as the editor holds them, then the grid rebuilt.
    void setEngineList(const QStringList &lines)
    {
        engineListEdit()->setText(lines.isEmpty() ? QString()
                                                  : lines.join(u"\r\n") + QStringLiteral("\r\n"));
        rebuildGrid();
    }
    // The engine buttons' press handler called for a sender no press comes from.
    void pressEngineButtonAs(QObject *sender, Qt::MouseButton button)
    {
        form->Panel1MouseDown(sender, button);
    }

    // Input.

    // Typed into the query box key by key.
    void type(const QString &text) const { typeInto(queryBox(), text); }
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(queryBox(), key, modifiers);
    }

    static void typeInto(QWidget *target, const QString &text) { typeKeys(target, text); }

    // What the user sees.

    QString query() const { return queryBox()->text(); }
    QStringList history() const { return form->historyModel().texts(); }
    QStringList suggestions() const { return form->suggestionModel().texts(); }
    bool historyShown() const { return !historyList()->isHidden(); }
    // The captions settings.txt can change, in its order: "Color", "Edit", "Page",
    // "Save", "Close", "Folder".
    QStringList captions() const
    {
        QStringList result;
        for (const Panel *button : {colorButton(), editButton(), pageButton(), saveButton(),
                                    editorCloseButton(), folderButton()})
            result.append(button->caption());
        return result;
    }
    QStringList engineCaptions() const
    {
        QStringList result;
        for (const EngineButton *button : form->engineButtons())
            result.append(button->caption());
        return result;
    }

private:
    QString m_fileFolder = dir.path();
};

// Everything a press may change, in one text, so that a failure shows all of it. The
// file folder, a fresh one for each window, reads as "(file folder)".
inline QString windowTrace(const FormFixture &window)
{
    QStringList seen;
    seen << "opened: " +
                window.services.opened.join(u' ').replace(window.dir.path(), "(file folder)");
    seen << "messages: " + QString::number(window.services.messages.size());
    seen << "colour dialogs: " + QString::number(window.services.colorDialogInitials.size());
    seen << "layout switches: " + QString::number(window.services.layoutLocks);
    seen << "errors: " + window.services.errors.join(u' ');
    seen << "query: " + window.query();
    seen << "history: " + window.history().join(u' ');
    seen << QStringLiteral("size: %1x%2").arg(window.form->width()).arg(window.form->height());
    const auto yesNo = [](bool value) {
        return value ? QStringLiteral("yes") : QStringLiteral("no");
    };
    seen << "editor shown: " + yesNo(!window.editor()->isHidden());
    seen << "window shown: " + yesNo(window.form->isVisible());
    seen << "minimised: " + yesNo(window.form->isMinimized());
    seen << "engines: " + window.engineCaptions().join(u' ');
    return seen.join(u'\n');
}

// A control's own colour as text, so that a failure shows both values.
inline QString ownColorText(std::optional<TColor> color)
{
    return color ? ColorToText(*color) : QStringLiteral("(follows its parent)");
}

// The colour of an engine button's grid lines, as painted; invalid when the right and
// the bottom line differ.
inline QColor gridLineColor(EngineButton *button)
{
    const QImage image = button->grab().toImage();
    const QColor right = image.pixelColor(image.width() - 1, image.height() / 2);
    const QColor bottom = image.pixelColor(image.width() / 2, image.height() - 1);
    return right == bottom ? right : QColor();
}

} // namespace Tarvolin

Q_DECLARE_METATYPE(Tarvolin::Role)
