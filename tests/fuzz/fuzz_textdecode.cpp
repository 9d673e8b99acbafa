// SPDX-License-Identifier: GPL-3.0-or-later
// A file's bytes to text, through every byte-order mark and the path without one. The
// text never holds a NUL, UTF-16 passes unit by unit, valid UTF-8 decodes as Qt's own
// decoder has it, bytes that are no UTF-8 read as Windows-1252 one by one, the lists'
// line-by-line reader gives the lines of that text, and the text comes back unchanged
// from its own encoding.
#include "fuzz/fuzzsupport.h"
#include "textfiles/textlistfile.h"

#include <QByteArrayView>
#include <QStringDecoder>

using namespace Tarvolin;

namespace {

QString withoutNul(QString text)
{
    text.remove(QChar(u'\0'));
    return text;
}

QString utf16Units(QByteArrayView bytes, bool bigEndian)
{
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<uchar>(bytes[i]);
        const auto second = static_cast<uchar>(bytes[i + 1]);
        text.append(
            QChar(bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first)));
    }
    return text;
}

// Qt's UTF-8 decoder, keeping a leading U+FEFF as text; nothing when the bytes are not
// valid UTF-8 from start to end.
std::optional<QString> validUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isOneCodePoint(const QString &text)
{
    if (text.size() == 1)
        return !text[0].isSurrogate();
    return text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate();
}

// The no-mark path built the slow way: at every position an ASCII byte, the one valid
// UTF-8 sequence that starts there (Qt decides), or else the byte alone, as the decoder
// reads a file of that one byte.
QString legacyReference(QByteArrayView bytes)
{
    QString text;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const auto byte = static_cast<uchar>(bytes[pos]);
        qsizetype length = 0;
        if (byte < 0x80) {
            text += QChar(byte);
            length = 1;
        } else {
            for (qsizetype n = 2; n <= 4 && pos + n <= bytes.size(); ++n) {
                const std::optional<QString> sequence = validUtf8(bytes.sliced(pos, n));
                if (sequence && isOneCodePoint(*sequence)) {
                    text += *sequence;
                    length = n;
                    break;
                }
            }
        }
        if (length == 0) {
            text += decodeTextFile(QByteArray(1, static_cast<char>(byte)));
            length = 1;
        }
        pos += length;
    }
    return withoutNul(text);
}

void checkSingleBytes()
{
    // A byte alone is never UTF-8 from 80 up: Windows-1252, one code unit, never NUL.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const QString text = decodeTextFile(QByteArray(1, static_cast<char>(byte)));
        FUZZ_EXPECT_EQ(text.size(), qsizetype{1});
        FUZZ_EXPECT(text[0].unicode() >= 0x80);
        if (byte >= 0xA0)
            FUZZ_EXPECT_EQ(int{text[0].unicode()}, byte);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    checkSingleBytes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = decodeTextFile(bytes);

    FUZZ_EXPECT(!text.contains(QChar(u'\0')));

    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(3);
        if (const std::optional<QString> decoded = validUtf8(rest))
            FUZZ_EXPECT_EQ(text, withoutNul(*decoded));
        FUZZ_EXPECT(!Fuzz::hasUnpairedSurrogate(text));
        FUZZ_EXPECT(text.size() <= rest.size());
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // Unless lines were appended to it as UTF-8, the text is the file's code units.
        const QByteArrayView rest = QByteArrayView(bytes).sliced(2);
        if (utf8Appendix(rest) == rest.size())
            FUZZ_EXPECT_EQ(text, withoutNul(utf16Units(rest, bytes.startsWith("\xFE\xFF"))));
    } else {
        if (const std::optional<QString> decoded = validUtf8(bytes))
            FUZZ_EXPECT_EQ(text, withoutNul(*decoded));
        else
            FUZZ_EXPECT_EQ(text, legacyReference(bytes));
        FUZZ_EXPECT(!Fuzz::hasUnpairedSurrogate(text));
    }

    // The lists are read line by line straight from the bytes: the same lines.
    FUZZ_EXPECT_EQ(splitTextFile(bytes), SplitLines(text));

    // What is written is read back as it was, every line ended by LF.
    FUZZ_EXPECT_EQ(decodeTextFile(encodeTextFile(text)), Fuzz::asWritten(text));
    FUZZ_EXPECT_EQ(SplitLines(decodeTextFile(textFileBytes(text))),
                   SplitLines(Fuzz::asWritten(text)));
    return 0;
}
