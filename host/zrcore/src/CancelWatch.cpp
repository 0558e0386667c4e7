#include "zrcore/NimbCancelWatch.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <stdexcept>

#include "zrcore/NimbHost.h"

namespace {

// The watch's state, kept where the signal handler reaches it without locks.
std::atomic<NimbCancelWatch*> g_watch{nullptr};
std::atomic<int> g_reason{0};
std::atomic<bool> g_stopping{false};
std::atomic<bool> g_settled{false};
std::atomic<int> g_interrupts{0};

timespec monotonicIn(std::chrono::milliseconds from)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long nanoseconds = static_cast<long long>(now.tv_nsec) + (from.count() % 1000) * 1000000LL;
    timespec at{};
    at.tv_sec = now.tv_sec + static_cast<time_t>(from.count() / 1000) + static_cast<time_t>(nanoseconds / 1000000000LL);
    at.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
    return at;
}

// Waits for a wake-up until at; false when at came first.
bool waitUntil(sem_t& wake, const timespec* at)
{
    for (;;) {
        const int result = at ? sem_clockwait(&wake, CLOCK_MONOTONIC, at) : sem_wait(&wake);
        if (result == 0)
            return true;
        if (errno == ETIMEDOUT)
            return false;
        // EINTR: a signal came in between; look again.
    }
}

} // namespace

NimbCancelWatch::NimbCancelWatch(std::chrono::milliseconds timeLimit, std::chrono::milliseconds grace,
                                 std::function<void(Reason)> giveUp)
    : m_timeLimit(timeLimit), m_grace(grace), m_giveUp(std::move(giveUp))
{
    NimbCancelWatch* none = nullptr;
    if (!g_watch.compare_exchange_strong(none, this))
        throw std::logic_error("a cancel watch is already running in this process");
    g_reason = 0;
    g_stopping = false;
    g_settled = false;
    g_interrupts = 0;
    sem_init(&m_wake, 0, 0);
    struct sigaction interrupt{};
    interrupt.sa_handler = &NimbCancelWatch::onInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, &m_savedInterrupt);
    m_thread = std::thread([this] { watch(); });
}

NimbCancelWatch::~NimbCancelWatch()
{
    g_stopping = true;
    sem_post(&m_wake);
    m_thread.join();
    sigaction(SIGINT, &m_savedInterrupt, nullptr);
    sem_destroy(&m_wake);
    g_watch = nullptr;
}

NimbCancelWatch::Reason NimbCancelWatch::reason() const { return static_cast<Reason>(g_reason.load()); }

bool NimbCancelWatch::settle()
{
    bool unsettled = false;
    return g_settled.compare_exchange_strong(unsettled, true);
}

void NimbCancelWatch::expireNow() { raise(Reason::timeout); }

void NimbCancelWatch::raise(Reason why)
{
    int none = 0;
    g_reason.compare_exchange_strong(none, static_cast<int>(why));
    NimbHost::raiseUserBreak();
    sem_post(&m_wake);
}

void NimbCancelWatch::onInterrupt(int)
{
    // Only what is safe in a signal handler: atomics and sem_post.
    const int saved = errno;
    ++g_interrupts;
    if (NimbCancelWatch* watch = g_watch.load())
        watch->raise(Reason::interrupt);
    errno = saved;
}

void NimbCancelWatch::watch()
{
    // Until the break: a wake-up is a stop, an interrupt or expireNow.
    const timespec deadline = monotonicIn(m_timeLimit);
    const bool woken = waitUntil(m_wake, m_timeLimit.count() > 0 ? &deadline : nullptr);
    if (g_stopping)
        return;
    if (!woken)
        raise(Reason::timeout);
    // The break is raised: the work has the grace period to end. A second
    // Ctrl-C gives up at once.
    const int interruptsAtBreak = g_interrupts.load();
    const timespec graceEnd = monotonicIn(m_grace);
    while (waitUntil(m_wake, &graceEnd)) {
        if (g_stopping)
            return;
        if (g_interrupts.load() > interruptsAtBreak)
            break;
    }
    if (settle() && m_giveUp)
        m_giveUp(reason());
}
