#include <QTest>

class Placeholder_tst_startup : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Placeholder_tst_startup)
#include "tst_startup.moc"
