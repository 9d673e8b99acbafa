// SPDX-License-Identifier: GPL-3.0-or-later
// Reference for the start-up benchmark: what Qt Widgets itself costs for a window
// like Tarvolin's. A frameless 1200 x 680 window with 46 plain child widgets, a line
// edit and two list views of 401 rows, with Qt's default fonts and style.
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(1200, 680);

    // A title bar of 13 buttons and a grid of 33 cells below it.
    constexpr int TitleButtons = 13;
    constexpr int Children = 46;
    for (int i = 0; i < Children; ++i) {
        auto *child = new QWidget(&window);
        child->setAutoFillBackground(true);
        if (i < TitleButtons)
            child->setGeometry(i * 92, 0, 92, 40);
        else
            child->setGeometry((i - TitleButtons) % 4 * 215, 80 + (i - TitleButtons) / 4 * 66, 213,
                               64);
    }
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(213, 40, 987, 40);

    QStringList rows;
    for (int i = 0; i < 401; ++i)
        rows.append(QStringLiteral("earlier query number %1").arg(i));
    QStringListModel model(rows);
    for (int i = 0; i < 2; ++i) {
        auto *list = new QListView(&window);
        list->setModel(&model);
        list->setGeometry(860, 80, 340, 600);
    }
    edit->setFocus();
    window.show();
    return QApplication::exec();
}
