#include "keygrab/keyboardgrab.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace Tarvolin {

namespace {

// How long the thread keeps trying while another client holds the keyboard: a shortcut
// handler holds it until the shortcut's keys are released, which takes a person a few
// hundred milliseconds at most.
constexpr long GrabTryingMs = 500;
constexpr long GrabRetryPauseNs = 1'000'000;
// The longest the keyboard is held: a start that hangs (a window that never shows, a
// running window that does not answer) must not keep it from the user. A working start
// ends the grab long before.
constexpr long HoldLimitMs = 5000;

long long nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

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

} // namespace

struct KeyboardGrab::Xcb
{
    void *library = nullptr;
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
    decltype(&xcb_get_setup) getSetup = nullptr;
    decltype(&xcb_setup_roots_iterator) rootsIterator = nullptr;
    decltype(&xcb_screen_next) nextScreen = nullptr;
    decltype(&xcb_grab_keyboard) grabKeyboard = nullptr;
    decltype(&xcb_grab_keyboard_reply) grabKeyboardReply = nullptr;
    decltype(&xcb_ungrab_keyboard) ungrabKeyboard = nullptr;
    decltype(&xcb_get_input_focus) getInputFocus = nullptr;
    decltype(&xcb_get_input_focus_reply) getInputFocusReply = nullptr;
    decltype(&xcb_poll_for_event) pollForEvent = nullptr;
    decltype(&xcb_send_request) sendRequest = nullptr;
    decltype(&xcb_wait_for_reply) waitForReply = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    decltype(&xcb_prefetch_extension_data) prefetchExtension = nullptr;

    bool load()
    {
        library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        return find(connect, "xcb_connect") && find(hasError, "xcb_connection_has_error") &&
               find(disconnect, "xcb_disconnect") && find(getSetup, "xcb_get_setup") &&
               find(rootsIterator, "xcb_setup_roots_iterator") &&
               find(nextScreen, "xcb_screen_next") && find(grabKeyboard, "xcb_grab_keyboard") &&
               find(grabKeyboardReply, "xcb_grab_keyboard_reply") &&
               find(ungrabKeyboard, "xcb_ungrab_keyboard") &&
               find(getInputFocus, "xcb_get_input_focus") &&
               find(getInputFocusReply, "xcb_get_input_focus_reply") &&
               find(pollForEvent, "xcb_poll_for_event") && find(sendRequest, "xcb_send_request") &&
               find(waitForReply, "xcb_wait_for_reply") && find(flush, "xcb_flush") &&
               find(prefetchExtension, "xcb_prefetch_extension_data");
    }

    template <typename Function>
    bool find(Function &function, const char *name)
    {
        function = reinterpret_cast<Function>(dlsym(library, name));
        return function != nullptr;
    }
};

KeyboardGrab::KeyboardGrab()
{
    pthread_mutex_init(&m_mutex, nullptr);
    // The limit is a time on the monotonic clock: a change of the wall clock must not move it.
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_wake, &attributes);
    pthread_condattr_destroy(&attributes);
}

KeyboardGrab::~KeyboardGrab()
{
    finish(nullptr, 0);
    pthread_cond_destroy(&m_wake);
    pthread_mutex_destroy(&m_mutex);
}

void KeyboardGrab::start(const char *displayName)
{
    if (m_started)
        return;
    m_started = true;
    // The first try is made here, before anything else of the start: a thread of its own
    // could be scheduled only after the user's first key.
    if (!connect(displayName)) {
        disconnect();
        m_finished = true;
        return;
    }
    if (tryGrab() == GrabTry::Refused) {
        disconnect();
        m_finished = true;
        return;
    }
    useXkbState();
    m_startedMs = nowMs();
    m_threadRunning = pthread_create(&m_thread, nullptr, &KeyboardGrab::run, this) == 0;
    if (!m_threadRunning) {
        disconnect();
        m_finished = true;
    }
}

void *KeyboardGrab::run(void *self)
{
    auto *grab = static_cast<KeyboardGrab *>(self);
    if (!grab->m_grabbed)
        grab->retryGrab();
    if (grab->m_grabbed)
        grab->holdUntilFinishedOrLimit();
    return nullptr;
}

bool KeyboardGrab::stopRequested()
{
    pthread_mutex_lock(&m_mutex);
    const bool stop = m_stop;
    pthread_mutex_unlock(&m_mutex);
    return stop;
}

// Sleeps until finish wakes it; at the limit it lets go of the keyboard itself. The keys
// that came before stay queued on the connection for finish.
void KeyboardGrab::holdUntilFinishedOrLimit()
{
    const long long limit = m_startedMs + HoldLimitMs;
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    long long leftMs = limit - nowMs();
    if (leftMs < 0)
        leftMs = 0;
    until.tv_sec += leftMs / 1000;
    until.tv_nsec += (leftMs % 1000) * 1'000'000;
    if (until.tv_nsec >= 1'000'000'000) {
        until.tv_sec += 1;
        until.tv_nsec -= 1'000'000'000;
    }
    pthread_mutex_lock(&m_mutex);
    // Any answer but a wake-up (the limit, or an error) ends the wait.
    int waited = 0;
    while (!m_stop && waited == 0)
        waited = pthread_cond_timedwait(&m_wake, &m_mutex, &until);
    const bool limitReached = !m_stop;
    pthread_mutex_unlock(&m_mutex);
    if (limitReached) {
        auto *connection = static_cast<xcb_connection_t *>(m_connection);
        m_xcb->ungrabKeyboard(connection, XCB_CURRENT_TIME);
        m_xcb->flush(connection);
    }
}

bool KeyboardGrab::connect(const char *displayName)
{
    m_xcb = static_cast<Xcb *>(std::calloc(1, sizeof(Xcb)));
    if (!m_xcb || !m_xcb->load())
        return false;
    int screenNumber = 0;
    auto *connection = m_xcb->connect(displayName, &screenNumber);
    m_connection = connection;
    if (!connection || m_xcb->hasError(connection))
        return false;
    xcb_screen_iterator_t screens = m_xcb->rootsIterator(m_xcb->getSetup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        m_xcb->nextScreen(&screens);
    if (screens.rem <= 0)
        return false;
    m_root = screens.data->root;
    // Asked for now, read after the grab's answer: the grab waits for no other round trip.
    m_xcb->prefetchExtension(connection, &xkbExtension);
    return true;
}

// Key events that the server sends before it handled this have their group folded into
// the modifiers; the first try of the grab comes before it, so that only the few keys of
// the moment between the two are read as the first group.
void KeyboardGrab::useXkbState()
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
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    m_xcb->sendRequest(connection, 0, parts + 2, &protocol);
    m_xcb->flush(connection);
}

KeyboardGrab::GrabTry KeyboardGrab::tryGrab()
{
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    xcb_grab_keyboard_reply_t *reply =
        m_xcb->grabKeyboardReply(connection,
                                 m_xcb->grabKeyboard(connection, 0, m_root, XCB_CURRENT_TIME,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                 nullptr);
    const int status = reply ? reply->status : -1;
    std::free(reply);
    if (status == XCB_GRAB_STATUS_SUCCESS) {
        m_grabbed = true;
        return GrabTry::Taken;
    }
    if (status == XCB_GRAB_STATUS_ALREADY_GRABBED || status == XCB_GRAB_STATUS_FROZEN)
        return GrabTry::HeldByAnother;
    return GrabTry::Refused;
}

// Tries again while another client holds the keyboard, for a while.
void KeyboardGrab::retryGrab()
{
    const long long deadline = nowMs() + GrabTryingMs;
    while (!stopRequested() && nowMs() < deadline) {
        pause(GrabRetryPauseNs);
        if (tryGrab() != GrabTry::HeldByAnother)
            return;
    }
}

std::size_t KeyboardGrab::finish(GrabbedKey *keys, std::size_t capacity)
{
    if (!m_started || m_finished)
        return 0;
    m_finished = true;
    pthread_mutex_lock(&m_mutex);
    m_stop = true;
    pthread_cond_signal(&m_wake);
    pthread_mutex_unlock(&m_mutex);
    if (m_threadRunning)
        pthread_join(m_thread, nullptr);
    m_threadRunning = false;
    const std::size_t count = m_grabbed && m_connection ? collect(keys, capacity) : 0;
    disconnect();
    return count;
}

// The ungrab and a round trip behind it: every key event the server reported before it
// let go has arrived once the answer has.
std::size_t KeyboardGrab::collect(GrabbedKey *keys, std::size_t capacity)
{
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    m_xcb->ungrabKeyboard(connection, XCB_CURRENT_TIME);
    std::free(m_xcb->getInputFocusReply(connection, m_xcb->getInputFocus(connection), nullptr));
    m_grabbed = false;
    std::size_t count = 0;
    while (xcb_generic_event_t *event = m_xcb->pollForEvent(connection)) {
        const std::uint8_t type = event->response_type & 0x7f;
        if ((type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) && count < capacity) {
            const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
            keys[count].time = key->time;
            keys[count].state = key->state;
            keys[count].keycode = key->detail;
            keys[count].pressed = type == XCB_KEY_PRESS;
            ++count;
        }
        std::free(event);
    }
    return count;
}

void KeyboardGrab::disconnect()
{
    if (!m_xcb)
        return;
    // Closing the connection would end a grab too: the server lets go of what a client held.
    if (m_connection)
        m_xcb->disconnect(static_cast<xcb_connection_t *>(m_connection));
    m_connection = nullptr;
    // The library stays loaded: the window's toolkit uses it as well, and unloading it
    // while xcb's own thread-local state may still exist would be a risk for nothing.
    std::free(m_xcb);
    m_xcb = nullptr;
}

} // namespace Tarvolin
