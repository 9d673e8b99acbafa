#include <QTest>

class Placeholdermainwindow : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Placeholdermainwindow)
#include "tst_mainwindow.moc"
