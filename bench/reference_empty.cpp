// SPDX-License-Identifier: GPL-3.0-or-later
// Reference for the start-up benchmark: the least a Qt Widgets program costs, one
// empty frameless window of Tarvolin's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(1200, 680);
    window.show();
    return QApplication::exec();
}
