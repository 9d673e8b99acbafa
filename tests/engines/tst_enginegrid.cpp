/*
 * Runs a test class that has no test functions, creating no application object.
 */
#include <QTest>

class Placeholder_tst_enginegrid : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Placeholder_tst_enginegrid)
#include "tst_enginegrid.moc"
