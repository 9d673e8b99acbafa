// SPDX-License-Identifier: GPL-3.0-or-later
#include "appearance/tcolor.h"

#include <QTest>

#include <cstdint>

using namespace Tarvolin;

namespace {

// The expected error text, with two single quotes on each side of the input. Plain concatenation
// leaves input such as "%1 %2" as it is.
QString conversionMessage(const QString &text)
{
    return QStringLiteral("''") + text + QStringLiteral("'' is not a valid integer value");
}

} // namespace

// Covers ColorToText and TextToColor in both directions: fixed tables for names, hex and decimal
// forms and malformed input, then two sweeps over the 32-bit range. A TColor is a signed 32-bit
// value, so patterns from 0x80000000 up are negative numbers.
class TestColorText final : public QObject
{
    Q_OBJECT

private slots:
    void everyNamedColorIsWrittenAndReadByItsName_data();
    void everyNamedColorIsWrittenAndReadByItsName();
    void otherValuesAreWrittenAsEightUpperCaseHexDigits_data();
    void otherValuesAreWrittenAsEightUpperCaseHexDigits();
    void namesIgnoreTheCaseOfAsciiLettersOnly_data();
    void namesIgnoreTheCaseOfAsciiLettersOnly();
    void integerFormsAreRead_data();
    void integerFormsAreRead();
    void malformedTextFailsWithTheWholeTextInTheMessage_data();
    void malformedTextFailsWithTheWholeTextInTheMessage();
    void textFormReadsBackToTheSameValueAcrossTheWholeRange();
    void decimalTextReadsBackToTheSameValueAcrossTheWholeRange();
};

void TestColorText::everyNamedColorIsWrittenAndReadByItsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TColor>("value");

    // Takes the value unsigned, so that the system colours, which start at 0xFF000000, can be
    // written as plain hex and are cast in one place.
    const auto row = [](const char *name, std::uint32_t value) {
        QTest::newRow(name) << QString::fromLatin1(name) << static_cast<TColor>(value);
    };
    row("clBlack", 0x00000000);
    row("clMaroon", 0x00000080);
    row("clGreen", 0x00008000);
    row("clOlive", 0x00008080);
    row("clNavy", 0x00800000);
    row("clPurple", 0x00800080);
    row("clTeal", 0x00808000);
    row("clGray", 0x00808080);
    row("clSilver", 0x00C0C0C0);
    // Red is the lowest byte and blue the third, so clRed is 0x000000FF and clBlue is 0x00FF0000.
    row("clRed", 0x000000FF);
    row("clLime", 0x0000FF00);
    row("clYellow", 0x0000FFFF);
    row("clBlue", 0x00FF0000);
    row("clFuchsia", 0x00FF00FF);
    row("clAqua", 0x00FFFF00);
    row("clWhite", 0x00FFFFFF);
    row("clMoneyGreen", 0x00C0DCC0);
    row("clSkyBlue", 0x00F0CAA6);
    row("clCream", 0x00F0FBFF);
    row("clMedGray", 0x00A4A0A0);
    row("clActiveBorder", 0xFF00000A);
    row("clActiveCaption", 0xFF000002);
    row("clAppWorkSpace", 0xFF00000C);
    row("clBackground", 0xFF000001);
    row("clBtnFace", 0xFF00000F);
    row("clBtnHighlight", 0xFF000014);
    row("clBtnShadow", 0xFF000010);
    row("clBtnText", 0xFF000012);
    row("clCaptionText", 0xFF000009);
    row("clDefault", 0x20000000);
    row("clGradientActiveCaption", 0xFF00001B);
    row("clGradientInactiveCaption", 0xFF00001C);
    row("clGrayText", 0xFF000011);
    row("clHighlight", 0xFF00000D);
    row("clHighlightText", 0xFF00000E);
    row("clHotLight", 0xFF00001A);
    row("clInactiveBorder", 0xFF00000B);
    row("clInactiveCaption", 0xFF000003);
    row("clInactiveCaptionText", 0xFF000013);
    row("clInfoBk", 0xFF000018);
    row("clInfoText", 0xFF000017);
    row("clMenu", 0xFF000004);
    row("clMenuBar", 0xFF00001E);
    row("clMenuHighlight", 0xFF00001D);
    row("clMenuText", 0xFF000007);
    row("clNone", 0x1FFFFFFF);
    row("clScrollBar", 0xFF000000);
    row("cl3DDkShadow", 0xFF000015);
    row("cl3DLight", 0xFF000016);
    row("clWindow", 0xFF000005);
    row("clWindowFrame", 0xFF000006);
    row("clWindowText", 0xFF000008);
}

void TestColorText::everyNamedColorIsWrittenAndReadByItsName()
{
    QFETCH(QString, name);
    QFETCH(TColor, value);

    // Writing must give the exact spelling of the table, while reading also accepts the name in
    // all upper or all lower case.
    QCOMPARE(ColorToText(value), name);
    QCOMPARE(TextToColor(name), value);
    QCOMPARE(TextToColor(name.toUpper()), value);
    QCOMPARE(TextToColor(name.toLower()), value);
}

void TestColorText::otherValuesAreWrittenAsEightUpperCaseHexDigits_data()
{
    QTest::addColumn<TColor>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("default window colour") << TColor{0x00181852} << "$00181852";
    QTest::newRow("hover colour") << TColor{0x002C4DBE} << "$002C4DBE";
    // Index 0x19 is a gap in the table between clInfoBk, 0x18, and clHotLight, 0x1A, and index
    // 0x1F comes right after the last name, clMenuBar. Both must fall back to hex.
    QTest::newRow("system index without a name") << TColor(0xFF000019u) << "$FF000019";
    QTest::newRow("system index 31") << TColor(0xFF00001Fu) << "$FF00001F";
    QTest::newRow("minus one") << TColor{-1} << "$FFFFFFFF";
    QTest::newRow("smallest value") << TColor(0x80000000u) << "$80000000";
    QTest::newRow("largest value") << TColor{0x7FFFFFFF} << "$7FFFFFFF";
    QTest::newRow("one") << TColor{1} << "$00000001";
    // The low byte is that of clBtnFace, but a name applies only when the whole value matches, so
    // the middle bytes must not be ignored.
    QTest::newRow("system colour with middle bytes set") << TColor(0xFF12340Fu) << "$FF12340F";
    QTest::newRow("near clNone") << TColor{0x1FFFFFFE} << "$1FFFFFFE";
}

void TestColorText::otherValuesAreWrittenAsEightUpperCaseHexDigits()
{
    QFETCH(TColor, value);
    QFETCH(QString, text);

    QCOMPARE(ColorToText(value), text);
}

// Rows marked false must throw, and the value they carry is only a filler for the column. A
// leading space is refused before a name, although integers may have one.
void TestColorText::namesIgnoreTheCaseOfAsciiLettersOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<TColor>("value");

    QTest::newRow("as written") << "clRed" << true << TColor{0xFF};
    QTest::newRow("lower case") << "clred" << true << TColor{0xFF};
    QTest::newRow("upper case") << "CLRED" << true << TColor{0xFF};
    QTest::newRow("mixed case system colour") << "CLbTNfACE" << true << TColor(0xFF00000Fu);
    QTest::newRow("digit inside a name") << "CL3dLIGHT" << true << TColor(0xFF000016u);
    QTest::newRow("leading space") << " clRed" << false << TColor{};
    QTest::newRow("trailing space") << "clRed " << false << TColor{};
    QTest::newRow("trailing digit") << "clRed1" << false << TColor{};
    QTest::newRow("prefix of a name") << "clBtn" << false << TColor{};
    // Unicode case folding turns this sign into k, so a comparison that folds all of Unicode would
    // accept the text as clBlack. The rows after it try similar near misses with the letter i and
    // with fullwidth letters.
    QTest::newRow("Kelvin sign for k") << QStringLiteral("clBlac\u212A") << false << TColor{};
    QTest::newRow("dotless i") << QStringLiteral("clWh\u0131te") << false << TColor{};
    QTest::newRow("dotted capital I") << QStringLiteral("CLWH\u0130TE") << false << TColor{};
    QTest::newRow("fullwidth letters") << QStringLiteral("\uFF43\uFF4CRed") << false << TColor{};
    // A comparison that stops at the first NUL, as C strings do, would take this for clRed.
    QTest::newRow("trailing NUL") << QStringLiteral("clRed") + QChar(0) << false << TColor{};
}

void TestColorText::namesIgnoreTheCaseOfAsciiLettersOnly()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(TColor, value);

    if (valid) {
        QCOMPARE(TextToColor(text), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(ConvertError, TextToColor(text));
    }
}

// The accepted form is leading spaces, an optional sign, an optional prefix of $, 0x or x in
// either case, and then digits. Without a prefix the digits are decimal, so 1579090 equals
// $181852.
void TestColorText::integerFormsAreRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TColor>("value");

    QTest::newRow("hex eight digits") << "$00181852" << TColor{0x00181852};
    QTest::newRow("hex short") << "$181852" << TColor{0x00181852};
    QTest::newRow("decimal") << "1579090" << TColor{0x00181852};
    QTest::newRow("dollar") << "$FF" << TColor{0xFF};
    QTest::newRow("0x lower digits") << "0xff" << TColor{0xFF};
    QTest::newRow("0X") << "0XfF" << TColor{0xFF};
    QTest::newRow("capital X") << "XFF" << TColor{0xFF};
    QTest::newRow("small x with leading zero") << "x0ff" << TColor{0xFF};
    QTest::newRow("leading spaces") << "   255" << TColor{0xFF};
    QTest::newRow("leading spaces before sign and hex") << "  -$1" << TColor{-1};
    QTest::newRow("plus hex") << "+$10" << TColor{16};
    QTest::newRow("minus hex") << "-$10" << TColor{-16};
    QTest::newRow("minus decimal") << "-1" << TColor{-1};
    QTest::newRow("plus decimal") << "+42" << TColor{42};
    // Hex covers all 32 bits, so this pattern reads as -1. With a minus sign in front it is
    // negated once more and gives 1.
    QTest::newRow("all ones") << "$FFFFFFFF" << TColor{-1};
    QTest::newRow("minus all ones") << "-$FFFFFFFF" << TColor{1};
    // Negating the lone sign bit wraps round to the same pattern, so the result equals that of
    // -2147483648 and is not an error.
    QTest::newRow("negated sign bit") << "-$80000000" << TColor(0x80000000u);
    QTest::newRow("smallest decimal") << "-2147483648" << TColor(0x80000000u);
    QTest::newRow("largest decimal") << "2147483647" << TColor{0x7FFFFFFF};
    QTest::newRow("leading zeros are not octal") << "012" << TColor{12};
    QTest::newRow("zero") << "0" << TColor{0};
    QTest::newRow("minus zero") << "-0" << TColor{0};
    // Leading zeros do not count towards the size limit. A check on the length of the text would
    // wrongly refuse this row and the next.
    QTest::newRow("long run of leading zeros decimal") << "0000000000000000000001" << TColor{1};
    QTest::newRow("long run of leading zeros hex") << "$0000000000000000FFFFFFFF" << TColor{-1};
    QTest::newRow("minus zero hex") << "-0x0" << TColor{0};
}

void TestColorText::integerFormsAreRead()
{
    QFETCH(QString, text);
    QFETCH(TColor, value);

    QCOMPARE(TextToColor(text), value);
}

void TestColorText::malformedTextFailsWithTheWholeTextInTheMessage_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("only spaces") << "   ";
    QTest::newRow("dollar alone") << "$";
    QTest::newRow("0x alone") << "0x";
    QTest::newRow("x alone") << "x";
    QTest::newRow("minus alone") << "-";
    // This is 2 to the power of 32, one more than eight hex digits can hold.
    QTest::newRow("nine hex digits") << "$100000000";
    // Decimal text is held to the signed range, so 2147483648 fails although $80000000, the same
    // bit pattern, is read.
    QTest::newRow("decimal above the range") << "2147483648";
    QTest::newRow("decimal below the range") << "-2147483649";
    QTest::newRow("huge decimal") << "99999999999999999999999999";
    QTest::newRow("hash prefix") << "#181852";
    QTest::newRow("trailing space") << "$00181852 ";
    // The sign belongs before the prefix: -$10 is read as -16, while this order is refused.
    QTest::newRow("sign after prefix") << "$-10";
    QTest::newRow("second sign") << "+-1";
    QTest::newRow("space between sign and digits") << "- 1";
    QTest::newRow("space inside") << "1 2";
    QTest::newRow("decimal point") << "12.0";
    QTest::newRow("hex digit in decimal") << "12a";
    QTest::newRow("non-hex letter") << "$12G";
    // Only the plain space is skipped at the front. Tabs and no-break spaces are errors, and so
    // are digits from other scripts, even where Unicode gives them a digit value.
    QTest::newRow("leading tab") << "\t255";
    QTest::newRow("no-break space") << QStringLiteral("\u00A0255");
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662");
    QTest::newRow("fullwidth digits") << QStringLiteral("\uFF11\uFF12");
    QTest::newRow("name with number") << "clRed1";
    QTest::newRow("0 then x prefix twice") << "0x0x1";
    QTest::newRow("percent placeholder kept") << "%1 %2";
    QTest::newRow("non-ASCII text") << QStringLiteral("Farbe \u00FC\u20AC");
    QTest::newRow("unpaired surrogate") << QString(QChar(0xD800));
}

void TestColorText::malformedTextFailsWithTheWholeTextInTheMessage()
{
    QFETCH(QString, text);

    // Written out as try and catch because the message is checked as well as the type. QFAIL
    // leaves the test when the call returns normally.
    try {
        TextToColor(text);
        QFAIL("no conversion error");
    } catch (const ConvertError &error) {
        // A lone surrogate cannot travel through UTF-8: expect what UTF-8 makes of it.
        const QString expected = QString::fromUtf8(conversionMessage(text).toUtf8());
        QCOMPARE(QString::fromUtf8(error.what()), expected);
    }
}

void TestColorText::textFormReadsBackToTheSameValueAcrossTheWholeRange()
{
    // A prime stride visits every byte position with many different digits.
    constexpr std::uint64_t stride = 4099;
    // The counter has 64 bits because a 32-bit one would wrap to zero before it could pass the
    // limit, and the loop would never end. It makes about a million steps.
    for (std::uint64_t pattern = 0; pattern <= 0xFFFFFFFFu; pattern += stride) {
        const auto value = static_cast<TColor>(static_cast<std::uint32_t>(pattern));
        const TColor back = TextToColor(ColorToText(value));
        // QCOMPARE runs only on a mismatch, to report both values, which spares the loop a million
        // macro calls.
        if (back != value)
            QCOMPARE(back, value);
    }
    // Edge values that the stride can jump over: both ends of the signed and unsigned ranges,
    // system indexes without a name, and clNone and clDefault, which lie next to each other.
    for (const std::uint32_t pattern : {0x00000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u,
                                        0xFF000019u, 0xFF0000FFu, 0x1FFFFFFFu, 0x20000000u}) {
        const auto value = static_cast<TColor>(pattern);
        QCOMPARE(TextToColor(ColorToText(value)), value);
    }
}

void TestColorText::decimalTextReadsBackToTheSameValueAcrossTheWholeRange()
{
    // A larger prime stride than in the hex sweep, giving about 65 thousand values spread over the
    // whole range.
    constexpr std::uint64_t stride = 65521;
    for (std::uint64_t pattern = 0; pattern <= 0xFFFFFFFFu; pattern += stride) {
        const auto value = static_cast<TColor>(static_cast<std::uint32_t>(pattern));
        // The number is signed, so the upper half of the patterns is written with a minus sign;
        // 0xFFFFFFFF would be "-1". This also tests the decimal reader on negative input.
        const TColor back = TextToColor(QString::number(value));
        if (back != value)
            QCOMPARE(back, value);
    }
}

// No application object is created, as these conversions need only strings and integers.
QTEST_APPLESS_MAIN(TestColorText)
#include "tst_colortext.moc"
