// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of what one start tells another, on any bytes. The running window reads a
// summons request as recv delivers it: piece by piece, the whole of what came so far read
// again after each piece, until a verdict. Each reading gives the verdict, the id and the
// display of a plain model of the protocol, a verdict once given never changes as more bytes come,
// the reader never looks past what came (each reading gets a buffer of exactly that size), and an
// id is NUL-terminated inside its buffer and can be handed on; nothing is written but on Complete.
// The later start reads the holder's socket path from the lock file the same way: one absolute path
// and a line end, or nothing.
//
// Input: the first byte tells how many cut points follow (0 to 7), each a byte giving the
// length of one piece; the rest is the stream, whose remainder comes in pieces no larger
// than one recv of the window takes.
#include "fuzz/fuzzsupport.h"
#include "instance/singleinstance.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace Tarvolin;

namespace {

// The protocol as its description states it, in the plainest terms.
struct ModelVerdict
{
    SummonRequest verdict = SummonRequest::Incomplete;
    QByteArray id;
    QByteArray display;
};

bool isPrintableWithoutSpaces(const QByteArray &text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte > 0x7e)
            return false;
    }
    return true;
}

ModelVerdict modelRequest(const QByteArray &received)
{
    const qsizetype end = received.indexOf('\n');
    if (end < 0) {
        return {qsizetype(SummonRequestLimit) <= received.size() ? SummonRequest::Invalid
                                                                 : SummonRequest::Incomplete,
                {},
                {}};
    }
    const QByteArray line = received.left(end);
    if (line.size() >= qsizetype(SummonRequestLimit) || !line.startsWith("summon "))
        return {SummonRequest::Invalid, {}, {}};
    // The id, then a space and the display when the start has one.
    const QByteArray fields = line.mid(7);
    const qsizetype space = fields.indexOf(' ');
    const QByteArray id = space < 0 ? fields : fields.left(space);
    const QByteArray display = space < 0 ? QByteArray() : fields.mid(space + 1);
    if (id.size() >= qsizetype(StartupIdSize) || !isPrintableWithoutSpaces(id))
        return {SummonRequest::Invalid, {}, {}};
    if (space >= 0 && (display.isEmpty() || display.size() >= qsizetype(DisplayNameSize) ||
                       !isPrintableWithoutSpaces(display)))
        return {SummonRequest::Invalid, {}, {}};
    return {SummonRequest::Complete, id, display};
}

bool modelSocketPath(const QByteArray &text, QByteArray &path)
{
    if (text.count('\n') != 1 || !text.endsWith('\n') || !text.startsWith('/') ||
        text.contains('\0') || text.size() - 1 >= qsizetype(InstancePathSize))
        return false;
    path = text.chopped(1);
    return true;
}

constexpr unsigned char Untouched = 0xA5;

// One reading of what came so far, in a buffer of exactly that size.
void checkReading(const QByteArray &received, SummonRequest &verdict, QByteArray &id)
{
    const auto size = static_cast<std::size_t>(received.size());
    const std::unique_ptr<char[]> exact(new char[std::max<std::size_t>(size, 1)]);
    if (size > 0)
        std::memcpy(exact.get(), received.constData(), size);
    const std::unique_ptr<char[]> startupId(new char[StartupIdSize]);
    std::memset(startupId.get(), Untouched, StartupIdSize);
    const std::unique_ptr<char[]> display(new char[DisplayNameSize]);
    std::memset(display.get(), Untouched, DisplayNameSize);

    verdict = parseSummonRequest(exact.get(), size, startupId.get(), display.get());
    const ModelVerdict expected = modelRequest(received);
    FUZZ_EXPECT_EQ(static_cast<int>(verdict), static_cast<int>(expected.verdict));
    if (verdict != SummonRequest::Complete) {
        for (std::size_t i = 0; i < StartupIdSize; ++i)
            FUZZ_EXPECT(static_cast<unsigned char>(startupId[i]) == Untouched);
        for (std::size_t i = 0; i < DisplayNameSize; ++i)
            FUZZ_EXPECT(static_cast<unsigned char>(display[i]) == Untouched);
        return;
    }
    const char *displayEnd =
        static_cast<const char *>(std::memchr(display.get(), '\0', DisplayNameSize));
    FUZZ_EXPECT(displayEnd != nullptr);
    FUZZ_EXPECT_EQ(QByteArray(display.get(), displayEnd - display.get()), expected.display);
    const char *end = static_cast<const char *>(std::memchr(startupId.get(), '\0', StartupIdSize));
    FUZZ_EXPECT(end != nullptr);
    id = QByteArray(startupId.get(), end - startupId.get());
    FUZZ_EXPECT_EQ(id, expected.id);
    FUZZ_EXPECT(id.isEmpty() || isUsableStartupId(startupId.get()));
}

void checkSocketPath(const QByteArray &text)
{
    const std::unique_ptr<char[]> exact(new char[std::max<qsizetype>(text.size(), 1)]);
    if (!text.isEmpty())
        std::memcpy(exact.get(), text.constData(), static_cast<std::size_t>(text.size()));
    char socket[InstancePathSize];
    std::memset(socket, Untouched, sizeof socket);
    const bool read =
        socketPathFromLock(exact.get(), static_cast<std::size_t>(text.size()), socket);
    QByteArray expected;
    FUZZ_EXPECT_EQ(read, modelSocketPath(text, expected));
    const char *end = static_cast<const char *>(std::memchr(socket, '\0', sizeof socket));
    FUZZ_EXPECT(end != nullptr);
    FUZZ_EXPECT_EQ(QByteArray(socket, end - socket), expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Fuzz::PiecedStream input(data, size, SummonRequestLimit);
    const QByteArray &stream = input.stream;

    // The window's reading: the whole so far after each piece, until a verdict.
    SummonRequest verdict = SummonRequest::Incomplete;
    QByteArray id;
    input.feed([&verdict, &id](const QByteArray &received) {
        checkReading(received, verdict, id);
        return verdict != SummonRequest::Incomplete;
    });
    // However the bytes were cut, the verdict is the one the whole stream gives.
    if (verdict != SummonRequest::Incomplete) {
        SummonRequest whole = SummonRequest::Incomplete;
        QByteArray wholeId;
        checkReading(stream, whole, wholeId);
        FUZZ_EXPECT_EQ(static_cast<int>(whole), static_cast<int>(verdict));
        FUZZ_EXPECT_EQ(wholeId, id);
    }

    checkSocketPath(stream);
    return 0;
}
