// SPDX-License-Identifier: GPL-3.0-or-later
// The lists' painter keeps laid-out texts between paints; what it paints must stay what
// the style paints, pixel for pixel, the first time and from what it kept.
#include "common/stylerowpainter.h"
#include "window/textlistdelegate.h"
#include "window/textlistview.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyleFactory>
#include <QTest>

using namespace Tarvolin;

namespace {

// A list as the window shows one: texts of any script, one of them selected, and the
// keyboard on another.
class ListFixture
{
public:
    explicit ListFixture(const QStringList &texts)
        : m_model(texts)
    {
        m_list.setModel(&m_model);
        m_list.resize(260, 220);
        m_list.setSelectedIndex(1);
        m_list.setCurrentIndex(m_model.index(2, 0));
        m_list.show();
        m_list.activateWindow();
        m_list.setFocus();
    }

    // The keyboard's frame is painted only in an active window.
    bool active() { return QTest::qWaitForWindowActive(&m_list) && m_list.hasFocus(); }

    TextListView &list() { return m_list; }

    QImage paintWith(QAbstractItemDelegate *delegate)
    {
        m_list.setItemDelegate(delegate);
        return m_list.grab().toImage();
    }

private:
    QStringListModel m_model;
    TextListView m_list{nullptr};
};

const QString LongText =
    QStringLiteral("weather berlin погода москва 東京 天気 서울 날씨 ").repeated(12);

} // namespace

class TestTextListDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void paintsWhatTheStylePaints_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("enabled");

        const QStringList scripts = {
            QStringLiteral("погода москва"),      QStringLiteral("καιρός Αθήνα"),
            QStringLiteral("東京 天気 ラーメン"), QStringLiteral("서울 날씨"),
            QStringLiteral("Straße Größe"),       QStringLiteral("https://example.net/a?b=c"),
        };
        QTest::newRow("scripts") << scripts << Qt::LeftToRight << true;
        QTest::newRow("right to left")
            << (QStringList{QStringLiteral("مرحبا بالعالم"), QStringLiteral("שלום עולם abc"),
                            QStringLiteral("abc مرحبا")} +
                scripts)
            << Qt::RightToLeft << true;
        QTest::newRow("elided") << QStringList{LongText, LongText.right(200), QStringLiteral("ok"),
                                               QStringLiteral("x").repeated(4096)}
                                << Qt::LeftToRight << true;
        QTest::newRow("disabled") << scripts << Qt::LeftToRight << false;
        // Texts the style lays out over several lines or splits: the style paints them.
        QTest::newRow("line breaks") << QStringList{QStringLiteral("one\u2028two"),
                                                    QStringLiteral("a\u2029b"),
                                                    QStringLiteral("tab\there"),
                                                    QStringLiteral("short\u009clonger variant"),
                                                    QString(),
                                                    QStringLiteral("e\u0301\u0301 combining")}
                                     << Qt::LeftToRight << true;
    }

    void paintsWhatTheStylePaints()
    {
        QFETCH(QStringList, texts);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, enabled);
        ListFixture fixture(texts);
        QVERIFY(fixture.active());
        fixture.list().setLayoutDirection(direction);
        fixture.list().setEnabled(enabled);

        const QImage expected = fixture.paintWith(new StyleRowPainter(&fixture.list()));
        auto *delegate = new TextListDelegate(&fixture.list());
        QCOMPARE(fixture.paintWith(delegate), expected);
        // Again, from the texts kept.
        QCOMPARE(fixture.list().grab().toImage(), expected);
    }

    // Every row as wide as the list, whichever entry comes first, and nothing to
    // scroll sideways: a long text is cut short at the list's edge.
    void rowsAreAsWideAsTheList_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("long first")
            << QStringList{LongText, QStringLiteral("ok"), LongText.right(80)};
        QTest::newRow("short first") << QStringList{QStringLiteral("ok"), LongText};
    }

    void rowsAreAsWideAsTheList()
    {
        QFETCH(QStringList, texts);
        ListFixture fixture(texts);
        fixture.paintWith(new TextListDelegate(&fixture.list()));
        QListView &list = fixture.list();
        QCOMPARE(list.horizontalScrollBar()->maximum(), 0);
        for (int row = 0; row < texts.size(); ++row)
            QCOMPARE(list.visualRect(list.model()->index(row, 0)).width(),
                     list.viewport()->width());
    }

    // Texts kept for one room, drawn in a wider or a narrower one: whole where they
    // fit, cut short where they do not, in either direction.
    void aResizedListPaintsWhatTheStylePaints_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("width");
        QTest::newRow("wider") << Qt::LeftToRight << 520;
        QTest::newRow("narrower") << Qt::LeftToRight << 150;
        QTest::newRow("right to left, wider") << Qt::RightToLeft << 520;
        QTest::newRow("right to left, narrower") << Qt::RightToLeft << 150;
    }

    void aResizedListPaintsWhatTheStylePaints()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, width);
        ListFixture fixture({QStringLiteral("погода москва 東京 天気 서울 날씨 weather berlin"),
                             QStringLiteral("https://example.net/a?b=c"), QStringLiteral("ok"),
                             LongText});
        QVERIFY(fixture.active());
        fixture.list().setLayoutDirection(direction);
        auto *delegate = new TextListDelegate(&fixture.list());
        fixture.paintWith(delegate);

        fixture.list().resize(width, 220);
        const QImage kept = fixture.list().grab().toImage();
        QCOMPARE(kept, fixture.paintWith(new StyleRowPainter(&fixture.list())));
    }

    // A zoom changes the font, a resize the room for the text: what was kept for the
    // old ones is not used.
    void aChangedFontOrWidthLaysTheTextsOutAgain()
    {
        ListFixture fixture({LongText, QStringLiteral("погода москва"), QStringLiteral("東京")});
        auto *delegate = new TextListDelegate(&fixture.list());
        fixture.paintWith(delegate);

        QFont font = fixture.list().font();
        font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() * 2 : 24);
        fixture.list().setFont(font);
        fixture.list().resize(180, 220);
        const QImage kept = fixture.list().grab().toImage();
        QCOMPARE(kept, fixture.paintWith(new StyleRowPainter(&fixture.list())));
    }
};

QTEST_MAIN(TestTextListDelegate)
#include "tst_textlistdelegate.moc"
