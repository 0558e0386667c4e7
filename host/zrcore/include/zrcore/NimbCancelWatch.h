#pragma once
// What ends the host's work early on the user's word, as nimb offers it:
// Ctrl-C (SIGINT) and a time limit both raise the host's user break
// (ZrEdUserBreak.h), which a plug-in polls to end its work. Work that does
// not end within the grace period after that (a kernel loop that never
// polls) is given up: giveUp is called on the watch's own thread, and is
// expected to end the process.
//
// One watch at a time; it takes SIGINT for as long as it lives. The signal
// handler only stores a flag and wakes the watch's thread.
#include <chrono>
#include <functional>
#include <thread>

#include <semaphore.h>
#include <signal.h>

class NimbCancelWatch {
public:
    enum class Reason { none, interrupt, timeout };

    // timeLimit zero: no time limit.
    NimbCancelWatch(std::chrono::milliseconds timeLimit, std::chrono::milliseconds grace,
                    std::function<void(Reason)> giveUp);
    ~NimbCancelWatch();
    NimbCancelWatch(const NimbCancelWatch&) = delete;
    NimbCancelWatch& operator=(const NimbCancelWatch&) = delete;

    // Why the break was raised; none while it was not.
    Reason reason() const;
    // The host's side of the end: true when the caller may report the
    // cancel and end, false when the watch has already given up.
    bool settle();
    // As if the time limit had run out now (for tests).
    void expireNow();

private:
    void watch();
    void raise(Reason reason);
    static void onInterrupt(int signal);

    std::chrono::milliseconds m_timeLimit;
    std::chrono::milliseconds m_grace;
    std::function<void(Reason)> m_giveUp;
    sem_t m_wake;
    struct sigaction m_savedInterrupt;
    std::thread m_thread;
};
