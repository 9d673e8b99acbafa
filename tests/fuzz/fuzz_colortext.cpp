// SPDX-License-Identifier: GPL-3.0-or-later
// Colour values and their text form. Every value survives ColorToText and TextToColor;
// the text form is a colour name or "$" and eight upper-case hexadecimal digits; any text
// either reads as a value whose text form reads back the same, or fails with the
// conversion message that quotes it.
#include "appearance/tcolor.h"
#include "fuzz/fuzzsupport.h"

#include <cstring>

using namespace Tarvolin;

namespace {

bool isHexText(const QString &text)
{
    if (text.size() != 9 || text[0] != u'$')
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

bool isNameText(const QString &text)
{
    if (text.size() < 3 || !text.startsWith(u"cl"))
        return false;
    for (const QChar c : text) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// A decimal integer as written in a settings file: spaces, a sign, up to 18 digits, so
// that the value fits the reference's own 64 bits. Nothing for any other text.
std::optional<qint64> decimalInteger(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    const QStringView number = QStringView(text).sliced(start);
    const QStringView digits =
        number.startsWith(u'+') || number.startsWith(u'-') ? number.sliced(1) : number;
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return number.toLongLong();
}

void checkValue(TColor value)
{
    const QString text = ColorToText(value);
    FUZZ_EXPECT(isHexText(text) || isNameText(text));
    FUZZ_EXPECT_EQ(TextToColor(text), value);
    // The plain forms of an integer read the same value.
    FUZZ_EXPECT_EQ(TextToColor(QString::number(value)), value);
    FUZZ_EXPECT_EQ(
        TextToColor(QStringLiteral("0x") + QString::number(static_cast<std::uint32_t>(value), 16)),
        value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size >= sizeof(TColor)) {
        TColor value = 0;
        std::memcpy(&value, data, sizeof value);
        checkValue(value);
    }

    const QString text = Fuzz::textFromBytes(data, size);
    // A decimal integer reads as its value exactly when it fits 32 bits.
    if (const std::optional<qint64> number = decimalInteger(text)) {
        const bool fits = *number >= INT32_MIN && *number <= INT32_MAX;
        try {
            FUZZ_EXPECT_EQ(qint64{TextToColor(text)}, *number);
            FUZZ_EXPECT(fits);
        } catch (const ConvertError &) {
            FUZZ_EXPECT(!fits);
        }
    }

    try {
        const TColor value = TextToColor(text);
        checkValue(value);
        // A name is read whatever its letter case.
        FUZZ_EXPECT_EQ(TextToColor(text.toUpper()), value);
    } catch (const ConvertError &error) {
        // The message is a C string in UTF-8: a NUL would end it early.
        const QString message =
            QStringLiteral("''") + text + QStringLiteral("'' is not a valid integer value");
        if (!text.contains(QChar(u'\0')))
            FUZZ_EXPECT_EQ(QByteArray(error.what()), message.toUtf8());
    }
    return 0;
}
