#include <QTest>

class Placeholder_tst_editor : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(Placeholder_tst_editor)
#include "tst_editor.moc"
