// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of the keys a later start hands the running window after its summons, on any
// bytes. The window reads the line as recv delivers it: piece by piece, the whole of what
// came so far read again after each piece, until a verdict. Each reading gives the verdict
// and the keys of a plain model of the line, a verdict once given never changes as more
// bytes come, the reader never looks past what came (each reading gets a buffer of exactly
// that size), and a line read whole is written back byte for byte by the writer.
//
// Input: the first byte tells how many cut points follow (0 to 7), each a byte giving the
// length of one piece; the rest is the stream, whose remainder comes in pieces no larger
// than one recv of the window takes.
#include "fuzz/fuzzsupport.h"
#include "instance/keyhandover.h"
#include "instance/singleinstance.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace Tarvolin;

namespace {

struct ModelVerdict
{
    TypedKeysLine verdict = TypedKeysLine::Incomplete;
    QByteArray fields; // the line after "keys", when Complete
};

bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The line as its description states it, in the plainest terms.
ModelVerdict modelLine(const QByteArray &received)
{
    const qsizetype end = received.indexOf('\n');
    if (end < 0 || end >= qsizetype(TypedKeysLineLimit)) {
        return {qsizetype(TypedKeysLineLimit) <= received.size() ? TypedKeysLine::Invalid
                                                                 : TypedKeysLine::Incomplete,
                {}};
    }
    const QByteArray line = received.left(end);
    if (!line.startsWith("keys"))
        return {TypedKeysLine::Invalid, {}};
    const QByteArray fields = line.mid(4);
    if (fields.size() % 8 != 0 || fields.size() / 8 > qsizetype(TypedKeysLimit))
        return {TypedKeysLine::Invalid, {}};
    for (qsizetype at = 0; at < fields.size(); at += 8) {
        if (fields[at] != ' ' || (fields[at + 1] != 'p' && fields[at + 1] != 'r'))
            return {TypedKeysLine::Invalid, {}};
        for (qsizetype digit = 2; digit < 8; ++digit) {
            if (!isLowerHex(fields[at + digit]))
                return {TypedKeysLine::Invalid, {}};
        }
    }
    return {TypedKeysLine::Complete, fields};
}

// One reading of what came so far, in a buffer of exactly that size.
TypedKeysLine checkReading(const QByteArray &received)
{
    const auto size = static_cast<std::size_t>(received.size());
    const std::unique_ptr<char[]> exact(new char[std::max<std::size_t>(size, 1)]);
    if (size > 0)
        std::memcpy(exact.get(), received.constData(), size);
    std::vector<GrabbedKey> keys(TypedKeysLimit);
    std::size_t count = 0;
    const TypedKeysLine verdict = parseTypedKeysLine(exact.get(), size, keys.data(), count);
    const ModelVerdict expected = modelLine(received);
    FUZZ_EXPECT_EQ(static_cast<int>(verdict), static_cast<int>(expected.verdict));
    if (verdict != TypedKeysLine::Complete) {
        FUZZ_EXPECT_EQ(count, std::size_t{0});
        return verdict;
    }
    FUZZ_EXPECT_EQ(count, static_cast<std::size_t>(expected.fields.size() / 8));
    // The writer gives the same line back: one form for each list of keys.
    QByteArray written(qsizetype(TypedKeysLineLimit), '\0');
    written.resize(qsizetype(formatTypedKeysLine(keys.data(), count, written.data())));
    FUZZ_EXPECT_EQ(written, "keys" + expected.fields + '\n');
    return verdict;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Fuzz::PiecedStream input(data, size, SummonRequestLimit);

    // The window's reading: the whole so far after each piece, until a verdict.
    TypedKeysLine verdict = TypedKeysLine::Incomplete;
    input.feed([&verdict](const QByteArray &received) {
        verdict = checkReading(received);
        return verdict != TypedKeysLine::Incomplete;
    });
    // However the bytes were cut, the verdict is the one the whole stream gives.
    if (verdict != TypedKeysLine::Incomplete)
        FUZZ_EXPECT_EQ(static_cast<int>(checkReading(input.stream)), static_cast<int>(verdict));
    return 0;
}
