// SPDX-License-Identifier: GPL-3.0-or-later
#include "keygrab/keyboardgrab.h"

#include "keygrab/shortcutkeys.h"
#include "posix/deadline.h"
#include "posix/sockets.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace Tarvolin {

namespace {

// How long the holder keeps trying while another client holds the keyboard: a shortcut
// handler holds it until the shortcut's keys are released, which takes a person a few
// hundred milliseconds at most.
constexpr long GrabTryingMs = 500;
constexpr long GrabRetryPauseNs = 1'000'000;
// How long finish waits for the holder's keys; a holder stopped meanwhile is killed, and
// the server frees the keyboard with its connection.
constexpr int HolderAnswerMs = 1000;

// How long start waits for the holder's first try: the launcher gives way to it, so that
// the keyboard is taken as early as a try of its own would take it.
constexpr int FirstTryWaitMs = 500;

// The holder's messages: another client holds the keyboard, so it tries again; the keyboard
// is taken; then, when asked, the keys.
constexpr char TryingMessage = 'r';
constexpr char TakenMessage = 'g';
constexpr char KeysMessage = 'k';
constexpr char FinishRequest = 'f';

void pause(long nanoseconds)
{
    timespec left{0, nanoseconds};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// XKB's UseExtension request, made through libxcb's generic request call so that libxcb-xkb
// is not needed. A client that made it gets the keyboard group in the state of its key
// events; any other gets the group folded into modifiers, which cannot be read back.
xcb_extension_t xkbExtension = {"XKEYBOARD", 0};

struct UseXkbRequest
{
    std::uint8_t majorOpcode;
    std::uint8_t minorOpcode;
    std::uint16_t length;
    std::uint16_t wantedMajor;
    std::uint16_t wantedMinor;
};

// The few functions of libxcb the holder uses.
struct Xcb
{
    void *library = nullptr;
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_get_setup) getSetup = nullptr;
    decltype(&xcb_setup_roots_iterator) rootsIterator = nullptr;
    decltype(&xcb_screen_next) nextScreen = nullptr;
    decltype(&xcb_query_keymap) queryKeymap = nullptr;
    decltype(&xcb_query_keymap_reply) queryKeymapReply = nullptr;
    decltype(&xcb_get_keyboard_mapping) getKeyboardMapping = nullptr;
    decltype(&xcb_get_keyboard_mapping_reply) getKeyboardMappingReply = nullptr;
    decltype(&xcb_get_keyboard_mapping_keysyms) mappingKeysyms = nullptr;
    decltype(&xcb_get_keyboard_mapping_keysyms_length) mappingKeysymsLength = nullptr;
    decltype(&xcb_grab_keyboard) grabKeyboard = nullptr;
    decltype(&xcb_grab_keyboard_reply) grabKeyboardReply = nullptr;
    decltype(&xcb_ungrab_keyboard) ungrabKeyboard = nullptr;
    decltype(&xcb_get_input_focus) getInputFocus = nullptr;
    decltype(&xcb_get_input_focus_reply) getInputFocusReply = nullptr;
    decltype(&xcb_poll_for_event) pollForEvent = nullptr;
    decltype(&xcb_send_request) sendRequest = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    decltype(&xcb_prefetch_extension_data) prefetchExtension = nullptr;

    bool load()
    {
        library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        return find(connect, "xcb_connect") && find(hasError, "xcb_connection_has_error") &&
               find(getSetup, "xcb_get_setup") && find(rootsIterator, "xcb_setup_roots_iterator") &&
               find(nextScreen, "xcb_screen_next") && find(queryKeymap, "xcb_query_keymap") &&
               find(queryKeymapReply, "xcb_query_keymap_reply") &&
               find(getKeyboardMapping, "xcb_get_keyboard_mapping") &&
               find(getKeyboardMappingReply, "xcb_get_keyboard_mapping_reply") &&
               find(mappingKeysyms, "xcb_get_keyboard_mapping_keysyms") &&
               find(mappingKeysymsLength, "xcb_get_keyboard_mapping_keysyms_length") &&
               find(grabKeyboard, "xcb_grab_keyboard") &&
               find(grabKeyboardReply, "xcb_grab_keyboard_reply") &&
               find(ungrabKeyboard, "xcb_ungrab_keyboard") &&
               find(getInputFocus, "xcb_get_input_focus") &&
               find(getInputFocusReply, "xcb_get_input_focus_reply") &&
               find(pollForEvent, "xcb_poll_for_event") && find(sendRequest, "xcb_send_request") &&
               find(flush, "xcb_flush") && find(prefetchExtension, "xcb_prefetch_extension_data");
    }

    template <typename Function>
    bool find(Function &function, const char *name)
    {
        function = reinterpret_cast<Function>(dlsym(library, name));
        return function != nullptr;
    }
};

enum class GrabTry { Taken, HeldByAnother, Refused };

// The child that holds the keyboard. It ends by _exit in every case; its X connection
// closes with it, and the server lets go of what it held.
class Holder
{
public:
    explicit Holder(int socket)
        : m_socket(socket)
    {}

    [[noreturn]] void run(const char *displayName)
    {
        if (!m_xcb.load() || !connect(displayName) || !isShortcutDown())
            _exit(0);
        GrabTry grab = tryGrab();
        if (grab == GrabTry::Refused)
            _exit(0);
        useXkbState();
        if (grab == GrabTry::HeldByAnother &&
            (!sendAll(m_socket, &TryingMessage, 1) || !retryGrab()))
            _exit(0);
        const long long limit = monotonicMs() + GrabHoldLimitMs;
        if (!sendAll(m_socket, &TakenMessage, 1))
            _exit(0);
        // Held until asked for the keys; the limit, an end of the launcher, or anything
        // else drops them.
        if (!awaitRequest(limit))
            _exit(0);
        sendKeys();
        _exit(0);
    }

private:
    bool connect(const char *displayName)
    {
        int screenNumber = 0;
        m_connection = m_xcb.connect(displayName, &screenNumber);
        if (!m_connection || m_xcb.hasError(m_connection))
            return false;
        xcb_screen_iterator_t screens = m_xcb.rootsIterator(m_xcb.getSetup(m_connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            m_xcb.nextScreen(&screens);
        if (screens.rem <= 0)
            return false;
        m_root = screens.data->root;
        // Asked for now, read after the grab's answer: the grab waits for no other round
        // trip.
        m_xcb.prefetchExtension(m_connection, &xkbExtension);
        return true;
    }

    // A start from a shortcut finds the shortcut's keys still down; any other start
    // finds none, or the keys of someone typing into another program (shortcutkeys.h).
    // Both questions go out at once, so that they cost one round trip.
    bool isShortcutDown()
    {
        const xcb_setup_t *setup = m_xcb.getSetup(m_connection);
        const xcb_query_keymap_cookie_t keymapAsked = m_xcb.queryKeymap(m_connection);
        const xcb_get_keyboard_mapping_cookie_t mappingAsked = m_xcb.getKeyboardMapping(
            m_connection, setup->min_keycode,
            static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1));
        xcb_query_keymap_reply_t *keymap =
            m_xcb.queryKeymapReply(m_connection, keymapAsked, nullptr);
        xcb_get_keyboard_mapping_reply_t *mapping =
            m_xcb.getKeyboardMappingReply(m_connection, mappingAsked, nullptr);
        bool held = false;
        if (keymap && mapping) {
            const int length = m_xcb.mappingKeysymsLength(mapping);
            const KeyboardMapping keys{m_xcb.mappingKeysyms(mapping),
                                       length > 0 ? static_cast<std::size_t>(length) : 0,
                                       setup->min_keycode, mapping->keysyms_per_keycode};
            held = isShortcutHeld(keymap->keys, keys);
        }
        std::free(keymap);
        std::free(mapping);
        return held;
    }

    GrabTry tryGrab()
    {
        xcb_grab_keyboard_reply_t *reply =
            m_xcb.grabKeyboardReply(m_connection,
                                    m_xcb.grabKeyboard(m_connection, 0, m_root, XCB_CURRENT_TIME,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        const int status = reply ? reply->status : -1;
        std::free(reply);
        if (status == XCB_GRAB_STATUS_SUCCESS)
            return GrabTry::Taken;
        if (status == XCB_GRAB_STATUS_ALREADY_GRABBED || status == XCB_GRAB_STATUS_FROZEN)
            return GrabTry::HeldByAnother;
        return GrabTry::Refused;
    }

    // Key events that the server sends before it handled this have their group folded
    // into the modifiers; the first try of the grab comes before it, so that only the few
    // keys of the moment between the two are read as the first group.
    void useXkbState()
    {
        xcb_protocol_request_t protocol{};
        protocol.count = 2;
        protocol.ext = &xkbExtension;
        protocol.opcode = 0;
        protocol.isvoid = 0;
        UseXkbRequest request{0, 0, 0, 1, 0};
        iovec parts[4] = {};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        m_xcb.sendRequest(m_connection, 0, parts + 2, &protocol);
        m_xcb.flush(m_connection);
    }

    // Tries again while another client holds the keyboard, for a while, unless the
    // launcher asks for the keys or ends meanwhile.
    bool retryGrab()
    {
        const long long deadline = monotonicMs() + GrabTryingMs;
        while (monotonicMs() < deadline) {
            pollfd entry{m_socket, POLLIN, 0};
            if (poll(&entry, 1, 0) != 0)
                return false;
            pause(GrabRetryPauseNs);
            switch (tryGrab()) {
            case GrabTry::Taken:
                return true;
            case GrabTry::Refused:
                return false;
            case GrabTry::HeldByAnother:
                break;
            }
        }
        return false;
    }

    bool awaitRequest(long long limit)
    {
        for (;;) {
            if (!awaitReadable(m_socket, limit))
                return false;
            char request = 0;
            const ssize_t got = recv(m_socket, &request, 1, 0);
            if (got < 0 && errno == EINTR)
                continue;
            return got == 1 && request == FinishRequest && monotonicMs() < limit;
        }
    }

    // The ungrab and a round trip behind it: every key event the server reported before
    // it let go has arrived once the answer has.
    void sendKeys()
    {
        m_xcb.ungrabKeyboard(m_connection, XCB_CURRENT_TIME);
        std::free(
            m_xcb.getInputFocusReply(m_connection, m_xcb.getInputFocus(m_connection), nullptr));
        static GrabbedKey keys[GrabbedKeyLimit];
        std::uint32_t count = 0;
        while (xcb_generic_event_t *event = m_xcb.pollForEvent(m_connection)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if ((type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) && count < GrabbedKeyLimit) {
                const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
                keys[count].time = key->time;
                keys[count].state = key->state;
                keys[count].keycode = key->detail;
                keys[count].pressed = type == XCB_KEY_PRESS;
                ++count;
            }
            std::free(event);
        }
        if (sendAll(m_socket, &KeysMessage, 1) && sendAll(m_socket, &count, sizeof count))
            sendAll(m_socket, keys, count * sizeof(GrabbedKey));
    }

    int m_socket;
    Xcb m_xcb;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
};

// The holder leaves the launcher's process group, so that job control's stops of the
// launcher (Ctrl+Z, a write to the terminal from the background) do not reach it, and
// keeps nothing of the launcher's open but its socket: it never writes to a terminal, and
// holds no pipe of whoever started the launcher.
void detachHolder(int &socket)
{
    setpgid(0, 0);
    if (socket != 3) {
        dup2(socket, 3);
        socket = 3;
    }
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 4U, ~0U, 0U) != 0)
#endif
    {
        for (int fd = 4; fd < 1024; ++fd)
            close(fd);
    }
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing >= 0) {
        dup2(nothing, 0);
        dup2(nothing, 1);
        dup2(nothing, 2);
        if (nothing > 3)
            close(nothing);
    }
}

// Reads from socket until it closes or the deadline passes; false at the deadline.
bool readUntilClosed(int socket, char *buffer, std::size_t capacity, std::size_t &size,
                     long long deadline)
{
    size = 0;
    for (;;) {
        if (!awaitReadable(socket, deadline))
            return false;
        char discard[256];
        const bool full = size >= capacity;
        const ssize_t got = full ? recv(socket, discard, sizeof discard, 0)
                                 : recv(socket, buffer + size, capacity - size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return true;
        if (!full)
            size += static_cast<std::size_t>(got);
    }
}

} // namespace

KeyboardGrab::~KeyboardGrab()
{
    finish(nullptr, 0);
}

void KeyboardGrab::start(const char *displayName)
{
    if (m_started)
        return;
    m_started = true;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        m_finished = true;
        return;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(sockets[0]);
        int socket = sockets[1];
        detachHolder(socket);
        Holder(socket).run(displayName);
    }
    close(sockets[1]);
    if (child < 0) {
        close(sockets[0]);
        m_finished = true;
        return;
    }
    m_holder = child;
    m_socket = sockets[0];
    // The first try is made before anything else of the start: every millisecond before
    // it, a key typed goes elsewhere.
    awaitReadable(m_socket, monotonicMs() + FirstTryWaitMs);
}

bool KeyboardGrab::isActive()
{
    if (!m_started || m_finished)
        return false;
    // A holder that took nothing has ended without a word.
    pollfd entry{m_socket, POLLIN, 0};
    if (poll(&entry, 1, 0) > 0) {
        char first = 0;
        if (recv(m_socket, &first, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
            finish(nullptr, 0);
            return false;
        }
    }
    return true;
}

std::size_t KeyboardGrab::finish(GrabbedKey *keys, std::size_t capacity)
{
    if (!m_started || m_finished)
        return 0;
    m_finished = true;
    // Asked for the keys, or told to drop them by the end of the socket.
    if (capacity > 0)
        sendAll(m_socket, &FinishRequest, 1);
    shutdown(m_socket, SHUT_WR);
    static_assert(sizeof(GrabbedKey) == 8, "the holder sends the keys as they lie in memory");
    constexpr std::size_t AnswerLimit =
        2 + sizeof(std::uint32_t) + sizeof(GrabbedKey) * GrabbedKeyLimit;
    char answer[AnswerLimit];
    std::size_t size = 0;
    if (!readUntilClosed(m_socket, answer, sizeof answer, size, monotonicMs() + HolderAnswerMs)) {
        // A holder that cannot answer (stopped) is ended: its keys are lost, not the
        // keyboard.
        kill(m_holder, SIGKILL);
        size = 0;
    }
    close(m_socket);
    m_socket = -1;
    while (waitpid(m_holder, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_holder = -1;
    std::size_t at = 0;
    if (at < size && answer[at] == TryingMessage)
        ++at;
    if (at < size && answer[at] == TakenMessage)
        ++at;
    std::uint32_t count = 0;
    if (at + 1 + sizeof count > size || answer[at] != KeysMessage)
        return 0;
    std::memcpy(&count, answer + at + 1, sizeof count);
    at += 1 + sizeof count;
    if (count > GrabbedKeyLimit || size - at != count * sizeof(GrabbedKey))
        return 0;
    const std::size_t copied = count < capacity ? count : capacity;
    if (copied > 0)
        std::memcpy(static_cast<void *>(keys), answer + at, copied * sizeof(GrabbedKey));
    return copied;
}

} // namespace Tarvolin
