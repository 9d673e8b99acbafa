/*
 * Builds a test program with no test functions and no application object.
 */
#include <QTest>

class Placeholdergeometry : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Placeholdergeometry)
#include "tst_geometry.moc"
