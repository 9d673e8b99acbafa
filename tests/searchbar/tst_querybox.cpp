#include <QTest>

class Placeholder_tst_querybox : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Placeholder_tst_querybox)
#include "tst_querybox.moc"
