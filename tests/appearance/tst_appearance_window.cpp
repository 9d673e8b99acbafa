#include <QTest>

class Placeholder_tst_appearance_window : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Placeholder_tst_appearance_window)
#include "tst_appearance_window.moc"
