#include <QTest>

class Placeholderzoom : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Placeholderzoom)
#include "tst_zoom.moc"
