// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/keyhandover.h"

#include "posix/deadline.h"
#include "posix/sockets.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace Tarvolin {

namespace {

// Carries key events caught by a keyboard grab to the running window as one text line, and reads
// such a line back. handOverTypedKeys is the sending side: it waits for the window's notice, ends
// the grab, then formats and sends what was held. parseTypedKeysLine accepts only the layout that
// formatTypedKeysLine writes. Both rely on the constants below, so a change of layout must reach
// both.
constexpr char LinePrefix[] = "keys";
constexpr std::size_t LinePrefixLength = sizeof(LinePrefix) - 1;
// Without the leading space: an event takes 1 + 7 = 8 bytes, the 8 in TypedKeysLineLimit.
constexpr std::size_t KeyFieldLength = 7;
constexpr char HexDigits[] = "0123456789abcdef";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads digits hexadecimal digits at text; -1 when one is not a lower-case digit.
long readHex(const char *text, int digits)
{
    long value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0)
            return -1;
        // "1f" gives 1, then 1 * 16 + 15 = 31. Four digits reach at most 65535, so the value
        // cannot overflow.
        value = value * 16 + digit;
    }
    return value;
}

// Reads until the notice has come whole, the peer closes or timeoutMs pass.
bool awaitNotice(int socket, int timeoutMs)
{
    // One deadline covers the whole notice, so bytes that trickle in do not extend the wait.
    const long long deadline = monotonicMs() + timeoutMs;
    char received[sizeof WindowActiveNotice] = {};
    std::size_t count = 0;
    while (count < sizeof WindowActiveNotice - 1) {
        if (!awaitReadable(socket, deadline))
            return false;
        // Asks only for the bytes still missing, which keeps received from overflowing and leaves
        // anything after the notice unread.
        const ssize_t got =
            recv(socket, received + count, sizeof WindowActiveNotice - 1 - count, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;
        count += static_cast<std::size_t>(got);
    }
    return std::memcmp(received, WindowActiveNotice, count) == 0;
}

} // namespace

std::size_t formatTypedKeysLine(const GrabbedKey *keys, std::size_t count, char *line)
{
    // line has room for TypedKeysLimit events only; more would write past its end.
    if (count > TypedKeysLimit)
        count = TypedKeysLimit;
    std::memcpy(line, LinePrefix, LinePrefixLength);
    std::size_t length = LinePrefixLength;
    for (std::size_t i = 0; i < count; ++i) {
        char *field = line + length;
        field[0] = ' ';
        field[1] = keys[i].pressed ? 'p' : 'r';
        field[2] = HexDigits[keys[i].keycode >> 4];
        field[3] = HexDigits[keys[i].keycode & 0xf];
        // Highest digit first: the shifts are 12, 8, 4 and 0, so state 0x0014 becomes "0014".
        for (int digit = 0; digit < 4; ++digit)
            field[4 + digit] = HexDigits[(keys[i].state >> (12 - 4 * digit)) & 0xf];
        length += 1 + KeyFieldLength;
    }
    line[length++] = '\n';
    return length;
}

TypedKeysLine parseTypedKeysLine(const char *data, std::size_t size, GrabbedKey *keys,
                                 std::size_t &count)
{
    count = 0;
    const void *end =
        std::memchr(data, '\n', size < TypedKeysLineLimit ? size : TypedKeysLineLimit);
    // The longest valid line has its end within the limit, so more data cannot mend one that has
    // none by then.
    if (!end)
        return size >= TypedKeysLineLimit ? TypedKeysLine::Invalid : TypedKeysLine::Incomplete;
    const std::size_t lineLength = static_cast<std::size_t>(static_cast<const char *>(end) - data);
    // What follows the prefix must be whole events: a length of 20 is 4 + 2 * 8, two events, while
    // 21 is refused. This also keeps the field reads below inside the line.
    if (lineLength < LinePrefixLength || std::memcmp(data, LinePrefix, LinePrefixLength) != 0 ||
        (lineLength - LinePrefixLength) % (1 + KeyFieldLength) != 0)
        return TypedKeysLine::Invalid;
    const std::size_t fields = (lineLength - LinePrefixLength) / (1 + KeyFieldLength);
    if (fields > TypedKeysLimit)
        return TypedKeysLine::Invalid;
    for (std::size_t i = 0; i < fields; ++i) {
        const char *field = data + LinePrefixLength + i * (1 + KeyFieldLength);
        const long keycode = readHex(field + 2, 2);
        const long state = readHex(field + 4, 4);
        if (field[0] != ' ' || (field[1] != 'p' && field[1] != 'r') || keycode < 0 || state < 0)
            return TypedKeysLine::Invalid;
        keys[i] = GrabbedKey{};
        keys[i].pressed = field[1] == 'p';
        keys[i].keycode = static_cast<std::uint8_t>(keycode);
        keys[i].state = static_cast<std::uint16_t>(state);
    }
    // Set only after every field has passed: on Invalid count stays 0, though keys may already be
    // partly overwritten.
    count = fields;
    return TypedKeysLine::Complete;
}

void handOverTypedKeys(int socket, KeyboardGrab &grab, int timeoutMs)
{
    if (!grab.isActive())
        return;
    // The keys are taken whatever the window said: the keyboard is never held longer.
    awaitNotice(socket, timeoutMs);
    GrabbedKey keys[TypedKeysLimit];
    const std::size_t count = grab.finish(keys, TypedKeysLimit);
    char line[TypedKeysLineLimit];
    // With no keys held the line is still sent, as "keys\n".
    sendAll(socket, line, formatTypedKeysLine(keys, count, line));
}

} // namespace Tarvolin
