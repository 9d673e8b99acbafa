#pragma once

#include "app/tform1.h"
#include "common/fakedesktopservices.h"
#include "searchbar/textlistmodel.h"
#include "textfiles/textlistfile.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace Tarvolin {

// The window over a fresh program directory of its own, with the desktop stand-in.
// Its start-up timer is stopped, so that each test decides when the start-up runs
// and what it finds there.
class FormFixture
{
public:
    // Tag for a fixture that makes its window later, with createForm(), after the
    // files and the desktop's answers are in place.
    struct Later
    {
    };

    QTemporaryDir dir;
    FakeDesktopServices services;
    std::unique_ptr<TForm1> form;

    // Makes the window at once; search.txt holds engineText first unless that is null.
    explicit FormFixture(const QString &engineText = QString())
    {
        if (!engineText.isNull())
            writeEngineText(engineText);
        createForm();
    }

    explicit FormFixture(Later) {}

    // A new window over the directory; the one made before, if any, is destroyed first.
    TForm1 &createForm()
    {
        form.reset();
        form = std::make_unique<TForm1>(services, dir.path());
        form->Timer1->stop();
        return *form;
    }

    // The program's three files, named as the window names them.
    QString settingsPath() const { return dir.filePath(QStringLiteral("settings.txt")); }
    QString searchPath() const { return dir.filePath(QStringLiteral("search.txt")); }
    QString historyPath() const { return dir.filePath(QStringLiteral("hist.txt")); }

    // In the program's own format: the lines as a text list, or the engine list as the
    // editor holds it.
    void writeSettings(const QStringList &lines) const { SaveTextList(settingsPath(), lines); }
    void writeEngineList(const QStringList &lines) const { SaveTextList(searchPath(), lines); }
    void writeEngineText(const QString &text) const { WriteTextFile(searchPath(), text); }
    void writeHistory(const QStringList &lines) const { SaveTextList(historyPath(), lines); }

    [[nodiscard]] bool showExposed()
    {
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Makes the shown window the active one, with the keyboard.
    [[nodiscard]] bool activate()
    {
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get());
    }

    [[nodiscard]] bool showActive()
    {
        form->show();
        return activate();
    }

    // The start-up, as the timer's first event runs it.
    void startUp() { form->Timer1Timer(); }

    [[nodiscard]] bool showAndStart()
    {
        if (!showExposed())
            return false;
        startUp();
        return true;
    }

    EngineButton *engineButton(int index) const { return form->engineButtons().at(index); }
    QStringList history() const { return form->historyModel().texts(); }
};

} // namespace Tarvolin
