#include <QTest>

class Placeholderurlencode : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Placeholderurlencode)
#include "tst_urlencode.moc"
