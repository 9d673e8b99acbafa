// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the fuzz targets: how the fuzzer's bytes become text, and how a broken
// property ends the run so that libFuzzer keeps the input that broke it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Tarvolin::Fuzz {

// Bytes that start with FF (a byte UTF-8 never holds) are UTF-16LE code units after it,
// so that unpaired surrogates and every control character can be written; an odd last
// byte is dropped. Any other bytes are UTF-8, on which the fuzzer's text mutations work
// best; invalid sequences become U+FFFD.
inline QString textFromBytes(const std::uint8_t *data, std::size_t size)
{
    if (size > 0 && data[0] == 0xFF) {
        QString text;
        text.reserve(static_cast<qsizetype>(size / 2));
        for (std::size_t i = 1; i + 1 < size; i += 2)
            text.append(QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8))));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Whether the text holds a surrogate that is not half of a pair.
inline bool hasUnpairedSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// Printable forms of the values a property compares, shortened to what a reader can use.
// A text as a file written with it reads back: a leading U+FEFF is taken for the
// UTF-8 mark, half a surrogate pair is written "?", and NUL is dropped by the reader.
inline QString asWritten(const QString &text)
{
    QString written =
        QString::fromUtf8((text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text).toUtf8());
    written.remove(QChar(u'\0'));
    return written;
}

inline std::string describe(const QString &text)
{
    constexpr qsizetype shown = 300;
    std::string out = "\"";
    for (qsizetype i = 0; i < text.size() && i < shown; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x20 && unit < 0x7F && unit != u'\\' && unit != u'"') {
            out += static_cast<char>(unit);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned{unit});
            out += escaped;
        }
    }
    out += text.size() > shown ? "\"... (" + std::to_string(text.size()) + " code units)" : "\"";
    return out;
}

inline std::string describe(const QStringList &list)
{
    std::string out = std::to_string(list.size()) + " lines {";
    for (qsizetype i = 0; i < list.size() && i < 20; ++i)
        out += (i > 0 ? ", " : "") + describe(list[i]);
    return out + (list.size() > 20 ? ", ...}" : "}");
}

inline std::string describe(const QByteArray &bytes)
{
    return bytes.left(300).toHex(' ').toStdString();
}

inline std::string describe(const std::optional<QString> &text)
{
    return text ? describe(*text) : std::string("nothing");
}

template <typename Number>
requires std::is_arithmetic_v<Number> std::string describe(Number value)
{
    return std::to_string(value);
}

[[noreturn]] inline void fail(const char *file, int line, const char *property)
{
    std::fprintf(stderr, "\n%s:%d: property broken: %s\n", file, line, property);
    std::fflush(stderr);
    std::abort();
}

template <typename Actual, typename Expected>
void expectEqual(const Actual &actual, const Expected &expected, const char *file, int line,
                 const char *property)
{
    if (actual == expected)
        return;
    std::fprintf(stderr, "\n   actual: %s\n expected: %s", describe(actual).c_str(),
                 describe(expected).c_str());
    fail(file, line, property);
}

// Bytes as a socket delivers them. The first input byte tells how many cut points follow
// (0 to 7), each a byte giving the length of one piece (at least 1); the rest is the
// stream, whose remainder comes in pieces of restLength.
class PiecedStream final
{
public:
    PiecedStream(const std::uint8_t *data, std::size_t size, std::size_t restLength)
        : m_restLength(restLength)
    {
        std::size_t at = 0;
        if (size > 0) {
            const std::size_t cuts = data[at++] % 8;
            for (std::size_t i = 0; i < cuts && at < size; ++i)
                m_pieces.push_back(std::max<std::size_t>(data[at++], 1));
        }
        stream = QByteArray(reinterpret_cast<const char *>(data + at),
                            static_cast<qsizetype>(size - at));
    }

    QByteArray stream;

    // Hands read the whole of what came so far after each piece, as a reader that reads
    // it again on every recv sees it, until read returns true (a verdict) or the stream
    // has come whole.
    template <typename Read>
    void feed(Read &&read) const
    {
        QByteArray received;
        qsizetype next = 0;
        std::size_t piece = 0;
        while (next < stream.size()) {
            const std::size_t length = piece < m_pieces.size() ? m_pieces[piece++] : m_restLength;
            const qsizetype take = std::min<qsizetype>(qsizetype(length), stream.size() - next);
            received.append(stream.constData() + next, take);
            next += take;
            if (read(received))
                return;
        }
    }

private:
    std::vector<std::size_t> m_pieces;
    std::size_t m_restLength;
};

} // namespace Tarvolin::Fuzz

#define FUZZ_EXPECT(condition)                                                                     \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::Tarvolin::Fuzz::fail(__FILE__, __LINE__, #condition);                                \
    } while (false)

#define FUZZ_EXPECT_EQ(actual, expected)                                                           \
    ::Tarvolin::Fuzz::expectEqual((actual), (expected), __FILE__, __LINE__,                        \
                                  #actual " == " #expected)
