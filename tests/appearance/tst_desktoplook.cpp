// SPDX-License-Identifier: GPL-3.0-or-later
#include "appearance/desktoplook.h"

#include <QTest>
#include <QtEndian>

using namespace Tarvolin;

// Checks how desktop appearance settings are read and merged, using handmade input instead of a
// running desktop. PropertyWriter builds an XSETTINGS property byte by byte, and threeSettings()
// makes one whole property with it, which one test parses in both byte orders and another damages
// before parsing. Further tests cover the settings.ini parser, the merging of desktop values, ini
// files and a GTK_THEME string into one DesktopLook, and the step from a font name to a QFont.
// Several expected looks are copies of an earlier one with a few fields changed, so editing a
// shared look also changes later rows.
Q_DECLARE_METATYPE(Tarvolin::XSettings)
Q_DECLARE_METATYPE(Tarvolin::DesktopLook)

namespace {

// Writes an _XSETTINGS_SETTINGS property in either byte order.
class PropertyWriter
{
public:
    // The count goes into the header as given and is not compared with the settings appended
    // later, so the caller has to keep the two equal for a whole property.
    explicit PropertyWriter(bool bigEndian, quint32 count)
        : m_bigEndian(bigEndian)
    {
        // A single byte reads the same in both orders, so a reader can pick the order from it
        // before reading the numbers that follow.
        m_data.append(char(bigEndian ? 1 : 0));
        m_data.append(3, '\0');
        card32(7); // serial
        card32(count);
    }

    // Like string() and color(), appends one complete record and returns the writer, so the order
    // of the chained calls is the order of the records.
    PropertyWriter &integer(const QByteArray &name, qint32 value)
    {
        header(0, name);
        card32(quint32(value));
        return *this;
    }

    PropertyWriter &string(const QByteArray &name, const QByteArray &value)
    {
        header(1, name);
        // The length written is the unpadded one: "Sans 10" is stored as 7 but takes 8 bytes, so a
        // reader has to step over the padding itself.
        card32(quint32(value.size()));
        padded(value);
        return *this;
    }

    PropertyWriter &color(const QByteArray &name, quint16 red, quint16 green, quint16 blue,
                          quint16 alpha)
    {
        header(2, name);
        // Four 16-bit channels make 8 bytes, already a multiple of four, so no padding follows.
        for (const quint16 channel : {red, green, blue, alpha})
            card16(channel);
        return *this;
    }

    // Returned by value, so the bytes outlive the temporary writer at the end of a call chain.
    QByteArray data() const { return m_data; }

private:
    // Starts a record with type byte, zero byte, 16-bit name length, padded name and 32-bit
    // serial. The value has to be appended straight after it.
    void header(quint8 type, const QByteArray &name)
    {
        m_data.append(char(type));
        m_data.append('\0');
        card16(quint16(name.size()));
        padded(name);
        card32(3); // last change serial
    }

    void padded(const QByteArray &bytes)
    {
        m_data.append(bytes);
        // The outer % 4 keeps a size that is already a multiple of four from getting four extra
        // bytes: 19 gives 1, 12 gives 0.
        m_data.append((4 - bytes.size() % 4) % 4, '\0');
    }

    void card16(quint16 value)
    {
        char bytes[2];
        m_bigEndian ? qToBigEndian(value, bytes) : qToLittleEndian(value, bytes);
        m_data.append(bytes, 2);
    }

    void card32(quint32 value)
    {
        char bytes[4];
        m_bigEndian ? qToBigEndian(value, bytes) : qToLittleEndian(value, bytes);
        m_data.append(bytes, 4);
    }

    bool m_bigEndian;
    QByteArray m_data;
};

// One setting of each type the writer knows, 108 bytes in either order. The damage rows rely on
// this layout: count at offset 8, first record's type at 12 and its name from 16, the colour's
// alpha in the last two bytes.
QByteArray threeSettings(bool bigEndian)
{
    return PropertyWriter(bigEndian, 3)
        .integer("Net/CursorBlinkTime", 800)
        .string("Gtk/FontName", "Cantarell 11")
        .color("Gtk/Colour", 0xffff, 0x8000, 0, 0xffff)
        .data();
}

using Ini = QHash<QByteArray, QByteArray>;

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with its rows through the _data suffix,
// so both names of a pair have to be changed together.
class TestDesktopLook final : public QObject
{
    Q_OBJECT

private slots:
    void desktopSettingsAreReadInEitherByteOrder_data();
    void desktopSettingsAreReadInEitherByteOrder();
    void aDamagedPropertyIsNoSettings_data();
    void aDamagedPropertyIsNoSettings();
    void settingsIniKeepsItsSettingsGroupOnly();
    void theLookIsWhatGtkWouldSee_data();
    void theLookIsWhatGtkWouldSee();
    void theFontIsMadeAsQtMakesIt_data();
    void theFontIsMadeAsQtMakesIt();
};

void TestDesktopLook::desktopSettingsAreReadInEitherByteOrder_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("least significant byte first") << false;
    QTest::newRow("most significant byte first") << true;
}

void TestDesktopLook::desktopSettingsAreReadInEitherByteOrder()
{
    QFETCH(bool, bigEndian);
    const std::optional<XSettings> settings = parseXSettings(threeSettings(bigEndian));
    // Has to come before the lines that reach into the optional; QVERIFY leaves the test when it
    // fails.
    QVERIFY(settings);
    QCOMPARE(settings->size(), 3);
    // std::get throws if the variant holds another type, so these comparisons check the stored
    // type as well as the value.
    QCOMPARE(std::get<qint32>(settings->value("Net/CursorBlinkTime")), 800);
    QCOMPARE(std::get<QByteArray>(settings->value("Gtk/FontName")), QByteArray("Cantarell 11"));
    // 0x8000 shows that all 16 bits of a channel survive: cut to 8 bits and widened again, it
    // would be 0x8080.
    QCOMPARE(std::get<QColor>(settings->value("Gtk/Colour")),
             QColor::fromRgba64(0xffff, 0x8000, 0, 0xffff));
}

void TestDesktopLook::aDamagedPropertyIsNoSettings_data()
{
    QTest::addColumn<QByteArray>("property");
    const QByteArray whole = threeSettings(false);
    QTest::newRow("empty") << QByteArray();
    // Six bytes end inside the serial, before the count.
    QTest::newRow("cut in the header") << whole.left(6);
    // Twenty bytes hold the 12-byte header, 4 bytes of type and name length, and just "Net/" of
    // the 19-byte name.
    QTest::newRow("cut in a name") << whole.left(20);
    // Only the colour's alpha is lost. The two settings before it are whole, yet the parser must
    // give nothing rather than a partial result.
    QTest::newRow("cut in the last value") << whole.chopped(2);
    QByteArray order = whole;
    order[0] = 2;
    QTest::newRow("no byte order") << order;
    QByteArray count = whole;
    // With the least significant byte first, these two bytes turn the count from 3 into 65535.
    count[8] = char(0xff);
    count[9] = char(0xff);
    QTest::newRow("more settings than bytes") << count;
    QByteArray type = whole;
    type[12] = 3;
    QTest::newRow("unknown type") << type;
    // The string's length 7 becomes 0x7fffffff, the largest positive signed 32-bit number.
    // replace() changes each match, so the header's serial, which is 7 too, changes with it.
    QTest::newRow("a string longer than the property")
        << PropertyWriter(false, 1)
               .string("Gtk/FontName", "Sans 10")
               .data()
               .replace(QByteArray("\x07\0\0\0", 4), QByteArray("\xff\xff\xff\x7f", 4));
}

void TestDesktopLook::aDamagedPropertyIsNoSettings()
{
    QFETCH(QByteArray, property);
    QVERIFY(!parseXSettings(property));
}

void TestDesktopLook::settingsIniKeepsItsSettingsGroupOnly()
{
    // The commented line and the one under [Other] use a key that the expected hash lacks, so
    // reading either would add an entry. The font line ends in \r\n and holds a comma and spaces:
    // the line end must go, the inner text must stay.
    const Ini settings = parseGtkSettingsIni("# GTK\n"
                                             "gtk-font-name = Outside 9\n"
                                             "[Settings]\n"
                                             "  gtk-theme-name = Yaru-dark \n"
                                             "gtk-font-name=Cantarell, Sans Bold 12\r\n"
                                             "# gtk-icon-theme-name=Commented\n"
                                             "no equals sign\n"
                                             "[Other]\n"
                                             "gtk-icon-theme-name=Elsewhere\n");
    const Ini expected{{"gtk-theme-name", "Yaru-dark"},
                       {"gtk-font-name", "Cantarell, Sans Bold 12"}};
    QCOMPARE(settings, expected);
}

void TestDesktopLook::theLookIsWhatGtkWouldSee_data()
{
    QTest::addColumn<XSettings>("desktop");
    QTest::addColumn<QList<Ini>>("files");
    QTest::addColumn<QByteArray>("gtkTheme");
    QTest::addColumn<DesktopLook>("expected");

    const DesktopLook defaults;
    QTest::newRow("nothing set: GTK's defaults")
        << XSettings() << QList<Ini>() << QByteArray() << defaults;

    const XSettings gnomeDark{{"Gtk/FontName", QByteArray("Cantarell 11")},
                              {"Net/ThemeName", QByteArray("Adwaita-dark")},
                              {"Net/IconThemeName", QByteArray("HighContrast")},
                              {"Gtk/FallbackIconTheme", QByteArray("gnome")},
                              {"Net/CursorBlinkTime", qint32(800)},
                              {"Net/DoubleClickTime", qint32(250)},
                              {"Net/DndDragThreshold", qint32(12)}};
    DesktopLook dark;
    dark.fontName = QStringLiteral("Cantarell 11");
    dark.iconTheme = QStringLiteral("HighContrast");
    dark.fallbackIconTheme = QStringLiteral("gnome");
    dark.cursorFlashTime = 800;
    dark.doubleClickInterval = 250;
    dark.startDragDistance = 12;
    dark.dark = true;
    QTest::newRow("the desktop's settings") << gnomeDark << QList<Ini>() << QByteArray() << dark;

    // Both files name a font and the user's wins because it comes first in the list. The icon
    // theme is set by the system file alone and still gets through, so files are merged setting by
    // setting.
    const Ini user{{"gtk-theme-name", "Breeze-DARK"},
                   {"gtk-font-name", "Noto Sans 10"},
                   {"gtk-cursor-blink-time", "700"}};
    const Ini system{{"gtk-font-name", "System 8"}, {"gtk-icon-theme-name", "hicolor"}};
    DesktopLook fromFiles;
    fromFiles.fontName = QStringLiteral("Noto Sans 10");
    fromFiles.iconTheme = QStringLiteral("hicolor");
    fromFiles.cursorFlashTime = 700;
    fromFiles.dark = true;
    QTest::newRow("files: the user's before the system's, -dark in any case")
        << XSettings() << QList<Ini>{user, system} << QByteArray() << fromFiles;

    const XSettings lightFont{{"Gtk/FontName", QByteArray("DejaVu Serif 13")},
                              {"Net/ThemeName", QByteArray("Adwaita")}};
    // Precedence holds for each setting alone: font and theme come from the desktop, and Adwaita
    // cancels the file's Breeze-DARK, while icon theme and blink time still come from the files.
    DesktopLook desktopFirst = fromFiles;
    desktopFirst.fontName = QStringLiteral("DejaVu Serif 13");
    desktopFirst.dark = false;
    QTest::newRow("the desktop's settings before the files")
        << lightFont << QList<Ini>{user, system} << QByteArray() << desktopFirst;

    // A number for the font and text for the blink time are passed over as if unset, even though
    // "800" would convert.
    const XSettings wrongTypes{{"Gtk/FontName", qint32(11)},
                               {"Net/CursorBlinkTime", QByteArray("800")}};
    DesktopLook fallenBack = fromFiles;
    QTest::newRow("a desktop value of the wrong type: the files'")
        << wrongTypes << QList<Ini>{user, system} << QByteArray() << fallenBack;

    // Values below the lower bound are raised to it, not replaced by the default: 0 becomes 100,
    // -5 becomes 0 and 0 becomes 1.
    const XSettings outOfBounds{{"Net/CursorBlinkTime", qint32(0)},
                                {"Net/DoubleClickTime", qint32(-5)},
                                {"Net/DndDragThreshold", qint32(0)}};
    DesktopLook bounded;
    bounded.cursorFlashTime = 100;
    bounded.doubleClickInterval = 0;
    bounded.startDragDistance = 1;
    QTest::newRow("values held to GTK's bounds")
        << outOfBounds << QList<Ini>() << QByteArray() << bounded;

    DesktopLook preferDark;
    preferDark.dark = true;
    QTest::newRow("a dark variant asked for in settings.ini")
        << XSettings() << QList<Ini>{{{"gtk-application-prefer-dark-theme", "true"}}}
        << QByteArray() << preferDark;
    // The variant follows a colon here, while the next row has the -dark ending in the theme name
    // itself. Both must give the same look.
    QTest::newRow("GTK_THEME with the dark variant")
        << XSettings() << QList<Ini>() << QByteArray("Adwaita:dark") << preferDark;
    QTest::newRow("GTK_THEME of a dark theme")
        << XSettings() << QList<Ini>() << QByteArray("Yaru-dark") << preferDark;
    // A light GTK_THEME outweighs the desktop's Adwaita-dark and the file's dark preference, but
    // changes nothing except dark; fonts, icons and timings stay the desktop's.
    DesktopLook lightOverDark = dark;
    lightOverDark.dark = false;
    QTest::newRow("GTK_THEME of a light theme over a dark desktop")
        << gnomeDark << QList<Ini>{{{"gtk-application-prefer-dark-theme", "1"}}}
        << QByteArray("Adwaita") << lightOverDark;
    // Only the ending -dark counts, so "Darkish" is no dark theme.
    QTest::newRow("a name that only holds dark")
        << XSettings{{"Net/ThemeName", QByteArray("Darkish")}} << QList<Ini>() << QByteArray()
        << defaults;
}

void TestDesktopLook::theLookIsWhatGtkWouldSee()
{
    QFETCH(XSettings, desktop);
    QFETCH(QList<Ini>, files);
    QFETCH(QByteArray, gtkTheme);
    QFETCH(DesktopLook, expected);
    const DesktopLook look = desktopLook(desktop, files, gtkTheme);
    // Compared field by field, so a failure names the field. A field added to DesktopLook goes
    // unchecked until it gets a line here.
    QCOMPARE(look.fontName, expected.fontName);
    QCOMPARE(look.iconTheme, expected.iconTheme);
    QCOMPARE(look.fallbackIconTheme, expected.fallbackIconTheme);
    QCOMPARE(look.cursorFlashTime, expected.cursorFlashTime);
    QCOMPARE(look.doubleClickInterval, expected.doubleClickInterval);
    QCOMPARE(look.startDragDistance, expected.startDragDistance);
    QCOMPARE(look.pressAndHoldInterval, expected.pressAndHoldInterval);
    QCOMPARE(look.dark, expected.dark);
}

void TestDesktopLook::theFontIsMadeAsQtMakesIt_data()
{
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<int>("pointSize");
    QTest::newRow("family and size")
        << QStringLiteral("Cantarell 11") << QStringList{QStringLiteral("Cantarell")} << 11;
    // Qt keeps the style words in the family and the whole points of the size.
    QTest::newRow("style words, a fraction") << QStringLiteral("Noto Sans Bold 10.5")
                                             << QStringList{QStringLiteral("Noto Sans Bold")} << 10;
    // The comma splits the families and the space after it is dropped. The size is taken from the
    // end of the whole list, leaving "Sans Bold" as the second family.
    QTest::newRow("a list of families")
        << QStringLiteral("Cantarell, Sans Bold 12")
        << QStringList{QStringLiteral("Cantarell"), QStringLiteral("Sans Bold")} << 12;
}

void TestDesktopLook::theFontIsMadeAsQtMakesIt()
{
    QFETCH(QString, fontName);
    QFETCH(QStringList, families);
    QFETCH(int, pointSize);
    const QFont font = desktopFont(fontName);
    QCOMPARE(font.families(), families);
    QCOMPARE(font.pointSize(), pointSize);
}

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDesktopLook)
#include "tst_desktoplook.moc"
