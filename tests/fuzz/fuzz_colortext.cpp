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
