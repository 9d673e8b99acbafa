#pragma once

// The launcher's hold on the keyboard. A user who starts the program by a shortcut types
// the query at once, long before the window exists; without a grab those first keys go to
// whatever had the focus. The launcher takes the keyboard within a millisecond of its
// start, and the window collects the keys once it has the focus, to type them into itself.
//
// Plain C-style code without the C++ library, for the launcher: libxcb is loaded at run
// time, so a machine without it, or a start without an X server, only goes without the
// grab.

#include <cstddef>
#include <cstdint>
#include <pthread.h>

namespace Tarvolin {

// One key event of the grab, as the X server reported it.
struct GrabbedKey
{
    std::uint32_t time = 0;  // the server's time of the event, in ms
    std::uint16_t state = 0; // the modifiers, buttons and keyboard group at the event
    std::uint8_t keycode = 0;
    bool pressed = false; // a press; else a release
};

// The most key events one grab hands on; later ones are dropped, which half a minute of
// typing ahead never reaches.
inline constexpr std::size_t GrabbedKeyLimit = 2048;

// Every piece of the grab's state lives in the object, and nothing in globals: the window
// module finishes the grab that the launcher started, each with its own copy of this code.
class KeyboardGrab final
{
public:
    KeyboardGrab();
    ~KeyboardGrab();
    KeyboardGrab(const KeyboardGrab &) = delete;
    KeyboardGrab &operator=(const KeyboardGrab &) = delete;

    // Takes the keyboard of the X server displayName (null: $DISPLAY): one try, which costs a
    // round trip to the server. While another client holds the keyboard (the desktop's
    // shortcut handler until the shortcut's keys are released) a thread of its own tries
    // again for up to half a second, and this returns at once. The keyboard is let go of
    // after five seconds at most, whatever happens. Does nothing when it was started
    // before.
    void start(const char *displayName);

    // Whether start was called and finish was not: the grab may be held. The window waits
    // for the focus only then.
    bool isActive() const { return m_started && !m_finished; }

    // Ends the grab: the keyboard is released, and the key events the server reported to it
    // up to that moment are copied to keys, in order, up to capacity of them (keys may be
    // null with capacity 0 to drop them). Returns how many were copied. Later calls return
    // 0. Safe when start was never called.
    std::size_t finish(GrabbedKey *keys, std::size_t capacity);

private:
    struct Xcb; // the few functions of libxcb the grab uses
    enum class GrabTry { Taken, HeldByAnother, Refused };

    static void *run(void *self);
    bool connect(const char *displayName);
    GrabTry tryGrab();
    void useXkbState();
    void retryGrab();
    void holdUntilFinishedOrLimit();
    bool stopRequested();
    std::size_t collect(GrabbedKey *keys, std::size_t capacity);
    void disconnect();

    bool m_started = false;
    bool m_finished = false;
    bool m_threadRunning = false;
    pthread_t m_thread{};
    long long m_startedMs = 0;
    // finish asks the thread to give up or to stop holding
    pthread_mutex_t m_mutex;
    pthread_cond_t m_wake;
    bool m_stop = false;

    Xcb *m_xcb = nullptr; // allocated by the thread, with the library loaded
    void *m_connection = nullptr;
    std::uint32_t m_root = 0;
    bool m_grabbed = false;
};

} // namespace Tarvolin
