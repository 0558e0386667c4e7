#include "FreeThreads.h"

#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include <zrbase/ZrRxDictionary.h>
#include <zrbase/ZrRxThreadPoolService.h>

namespace {

// The jobs of one call, shared with helpers that may start after it has
// returned: they then find nothing left and end.
struct Jobs {
    std::mutex lock;
    std::condition_variable ended;
    const std::function<void(std::size_t)>* job = nullptr; // valid while a taken job has not ended
    std::size_t count = 0;
    std::size_t next = 0;
    std::size_t done = 0;
    std::exception_ptr failure;
};

// A fault in the kernel becomes a kernel exception here, on any thread.
void runGuarded(const std::function<void(std::size_t)>& job, std::size_t index)
{
    OCC_CATCH_SIGNALS
    job(index);
}

void takeAll(Jobs& jobs)
{
    std::unique_lock<std::mutex> guard(jobs.lock);
    while (jobs.next < jobs.count) {
        const std::size_t index = jobs.next++;
        const std::function<void(std::size_t)>& job = *jobs.job;
        guard.unlock();
        std::exception_ptr failure;
        try {
            runGuarded(job, index);
        } catch (...) {
            failure = std::current_exception();
        }
        guard.lock();
        if (failure && !jobs.failure)
            jobs.failure = failure;
        if (++jobs.done == jobs.count)
            jobs.ended.notify_all();
    }
}

ZrRxThreadPoolService* hostPool()
{
    ZrRxObject* found = zrrxSysRegistry()->at(L"ZrRxThreadPoolService");
    return found ? ZrRxThreadPoolService::cast(found->queryX(ZrRxThreadPoolService::desc())) : nullptr;
}

} // namespace

void runOnFreeThreads(std::size_t count, const std::function<void(std::size_t)>& job)
{
    ZrRxThreadPoolService* pool = count > 1 ? hostPool() : nullptr;
    if (!pool || pool->numThreads() < 2) {
        for (std::size_t i = 0; i < count; ++i)
            job(i);
        return;
    }
    const auto jobs = std::make_shared<Jobs>();
    jobs->job = &job;
    jobs->count = count;
    // One helper fewer than the pool has threads: this thread is one.
    for (int i = 1; i < pool->numThreads(); ++i)
        pool->submit(ZrRxThreadPoolService::kNormalPriority, [jobs] { takeAll(*jobs); });
    takeAll(*jobs);
    std::unique_lock<std::mutex> guard(jobs->lock);
    jobs->ended.wait(guard, [&] { return jobs->done == jobs->count; });
    if (jobs->failure)
        std::rethrow_exception(jobs->failure);
}
