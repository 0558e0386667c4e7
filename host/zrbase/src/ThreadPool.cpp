/*
 * Runs jobs on a fixed set of worker threads and groups tasks on top of them. submit inserts each
 * job into a queue ordered by priority, then by arrival, and a sleeping worker takes the job at
 * the front. A task group keeps its own queue and passes runs to the pool only while fewer than
 * maxConcurrent are running. Each finishing run starts the next waiting one and wakes wait once
 * none remain. After a task throws, in a group with kPropagateExceptions, later runs get cancel
 * instead of run. Each worker records the processor time it has used, through thread-local
 * pointers into the pool's counters.
 */
#include "zrbase/ZrRxThreadPoolService.h"

#include <algorithm>
#include <ctime>
#include <iostream>

ZRRX_DEFINE_MEMBERS(ZrRxTask, ZrRxObject, nullptr)
ZRRX_DEFINE_MEMBERS(ZrRxTaskGroup, ZrRxObject, nullptr)
ZRRX_DEFINE_MEMBERS(ZrRxThreadPoolService, ZrRxObject, nullptr)

namespace {

// Reads the calling thread's processor time in nanoseconds. For example, 2 s and 500 ns give
// 2000000500.
long long threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A pool thread's processor time counter and its start, for noteThreadCpu.
thread_local std::atomic<long long>* threadCpuCounter = nullptr;
// The counter stays null on threads the pool did not start, so noteThreadCpu does nothing there.
thread_local long long threadCpuStart = 0;

// Brings the calling pool thread's processor time up to date: at the end
// of each run, before the run counts as finished, so that whoever waits
// for the group reads it complete.
void noteThreadCpu()
{
    // Stores the total since the thread started, not an increment, so calling it twice does no
    // harm.
    if (threadCpuCounter)
        *threadCpuCounter = threadCpuNanoseconds() - threadCpuStart;
}

// Runs are handed to the pool at most maxConcurrent at a time; the rest wait
// in the group's own queue.
class PoolTaskGroup : public ZrRxTaskGroup {
public:
    PoolTaskGroup(ZrRxThreadPoolService& pool, int priority, int maxConcurrent, int flags)
        : m_pool(pool), m_priority(priority), m_maxConcurrent(maxConcurrent), m_flags(flags)
    {
    }

    // A group released without wait still lets its runs finish first.
    ~PoolTaskGroup() override { waitForAll(); }

    // The run counts as unfinished before it can start, so wait cannot return between the add and
    // the run.
    Nimb::ErrorStatus addTask(ZrRxTask* task, ZrRxObject* argument) override
    {
        if (!task)
            return Nimb::eNullObjectPointer;
        // Lock order is group mutex, then pool mutex inside submit. Workers release the pool mutex
        // before running a job, so a job that takes the group mutex cannot deadlock with this
        // call.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_waiting.push_back({task, argument});
        ++m_unfinished;
        startWhatMayRun();
        return Nimb::eOk;
    }

    Nimb::ErrorStatus wait() override
    {
        // m_failure is cleared before the rethrow, so a second wait returns eOk.
        waitForAll();
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_failure && (m_flags & ZrRxThreadPoolService::kPropagateExceptions)) {
            std::exception_ptr failure = m_failure;
            m_failure = nullptr;
            std::rethrow_exception(failure);
        }
        return Nimb::eOk;
    }

private:
    void waitForAll()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers spurious wakeups and groups that finished before wait was called.
        m_allDone.wait(lock, [this] { return m_unfinished == 0; });
    }

    struct Run {
        ZrRxTask* task;
        ZrRxObject* argument;
    };

    // Called with m_mutex held.
    void startWhatMayRun()
    {
        // A maxConcurrent of 0 means no cap. With a cap of 2 and five adds, two runs go to the
        // pool and three wait here.
        while (!m_waiting.empty() && (m_maxConcurrent <= 0 || m_running < m_maxConcurrent)) {
            Run run = m_waiting.front();
            m_waiting.pop_front();
            ++m_running;
            // The lambda holds this. The destructor waits for m_unfinished to reach zero, and that
            // count drops only at the end of execute, so the group outlives every submitted run.
            m_pool.submit(m_priority, [this, run] { execute(run); });
        }
    }

    void execute(Run run)
    {
        bool cancelled;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // This is checked once, before the task starts. A run already past this point finishes
            // normally.
            cancelled = static_cast<bool>(m_failure);
        }
        try {
            if (cancelled)
                run.task->cancel();
            else
                run.task->run(run.argument);
        } catch (...) {
            // A cancel that throws is recorded like a failed run.
            recordFailure(std::current_exception());
        }
        noteThreadCpu();
        std::lock_guard<std::mutex> guard(m_mutex);
        --m_running;
        --m_unfinished;
        // The freed slot is passed at once to the next waiting run.
        startWhatMayRun();
        if (m_unfinished == 0)
            m_allDone.notify_all();
    }

    void recordFailure(std::exception_ptr failure)
    {
        // Without the flag, nothing is stored, so later runs of the group are never cancelled.
        if (!(m_flags & ZrRxThreadPoolService::kPropagateExceptions)) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                std::cerr << "nimb: a pool task failed: " << e.what() << '\n';
            } catch (...) {
                std::cerr << "nimb: a pool task failed\n";
            }
            return;
        }
        std::lock_guard<std::mutex> guard(m_mutex);
        // Only the first failure is kept.
        if (!m_failure)
            m_failure = failure;
    }

    ZrRxThreadPoolService& m_pool;
    const int m_priority;
    const int m_maxConcurrent;
    const int m_flags;
    std::mutex m_mutex;
    std::condition_variable m_allDone;
    std::deque<Run> m_waiting;
    int m_running = 0;
    // m_unfinished always equals m_running plus the size of m_waiting.
    int m_unfinished = 0;
    std::exception_ptr m_failure;
};

} // namespace

ZrRxThreadPoolService::ZrRxThreadPoolService(int threadCount)
{
    // hardware_concurrency may report 0, so the pool still gets at least one thread.
    if (threadCount <= 0)
        threadCount = std::max(1u, std::thread::hardware_concurrency());
    // Counters are zeroed before any worker starts writing to them.
    m_cpuNanoseconds.reset(new std::atomic<long long>[static_cast<std::size_t>(threadCount)]);
    for (int i = 0; i < threadCount; ++i)
        m_cpuNanoseconds[static_cast<std::size_t>(i)] = 0;
    m_threads.reserve(static_cast<std::size_t>(threadCount));
    for (int i = 0; i < threadCount; ++i)
        m_threads.emplace_back([this, i] { workerLoop(static_cast<std::size_t>(i)); });
}

ZrRxThreadPoolService::~ZrRxThreadPoolService()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The flag is set under the mutex so a worker between its check and its wait cannot miss
        // the wakeup.
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

Nimb::ErrorStatus ZrRxThreadPoolService::createTaskGroup(ZrRxTaskGroup*& group, int priority, int maxConcurrent, int flags)
{
    group = nullptr;
    // Flags are not checked; unknown bits are kept as given.
    if (priority < 0 || priority > kMaxPriority || maxConcurrent < 0)
        return Nimb::eInvalidInput;
    group = new PoolTaskGroup(*this, priority, maxConcurrent, flags);
    return Nimb::eOk;
}

void ZrRxThreadPoolService::submit(int priority, std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        Job entry{priority, m_nextOrder++, std::move(job)};
        // upper_bound puts the new job after every job of higher or equal priority, so equal
        // priorities run first-come, first-served. For example, in the queue [20, 16, 16, 5], a
        // new 16 goes at index 3.
        auto position = std::upper_bound(m_queue.begin(), m_queue.end(), entry, [](const Job& a, const Job& b) {
            return a.priority != b.priority ? a.priority > b.priority : a.order < b.order;
        });
        m_queue.insert(position, std::move(entry));
    }
    m_wake.notify_one();
}

std::vector<double> ZrRxThreadPoolService::threadCpuSeconds() const
{
    std::vector<double> seconds;
    for (std::size_t i = 0; i < m_threads.size(); ++i)
        seconds.push_back(static_cast<double>(m_cpuNanoseconds[i].load()) * 1e-9);
    return seconds;
}

void ZrRxThreadPoolService::workerLoop(std::size_t index)
{
    threadCpuCounter = &m_cpuNanoseconds[index];
    threadCpuStart = threadCpuNanoseconds();
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Workers drain the queue before stopping, so the destructor runs every queued job.
            if (m_queue.empty())
                return; // stopping, and nothing left to do
            work = std::move(m_queue.front().work);
            m_queue.pop_front();
        }
        // The job runs outside the lock, so other workers, and jobs that submit more work, are not
        // blocked.
        work();
        noteThreadCpu();
    }
}
