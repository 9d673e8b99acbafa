/*
 * Runs a test class without slots of its own, with no application object.
 */
#include <QTest>

class Placeholderkeyboardlayout : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Placeholderkeyboardlayout)
#include "tst_keyboardlayout.moc"
