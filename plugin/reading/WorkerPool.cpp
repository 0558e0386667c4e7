// Conversion of the work items, on the host's thread pool when it has
// workers to spare, otherwise on the calling thread.
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <Standard_ErrorHandler.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>

#include <zrbase/ZrMutex.h>
#include <zrbase/ZrRxDictionary.h>
#include <zrbase/ZrRxThreadPoolService.h>

#include "ControlReader.h"
#include "assembly/Colours.h"
#include "KernelScope.h"
#include "geometry/BrepAssembly.h"

namespace {

// Guards fetching the colour tool from the document; made on first use,
// kept while the module is loaded.
ZrMutex& documentLock()
{
    static ZrMutex lock;
    return lock;
}

// The document's colour tool, fetched under documentLock. A kernel fault
// becomes a kernel exception here, inside the locked block, so that the
// lock is released on that path too (the jump to the handler skips the
// destructors of the frames it crosses).
Handle(XCAFDoc_ColorTool) colourToolOf(const Handle(TDocStd_Document)& document)
{
    const std::lock_guard<ZrMutex> guard(documentLock());
    OCC_CATCH_SIGNALS
    return XCAFDoc_DocumentTool::ColorTool(document->Main());
}

// Faces of one body prepared together. Guarded by the claim lock.
struct Batch {
    const std::function<void(std::size_t)>* job = nullptr;
    std::size_t count = 0;
    std::size_t next = 0; // the first job not yet taken
    std::size_t done = 0;
    std::exception_ptr failure;
};

// Runs one job of a batch. A kernel fault in it becomes a kernel exception
// here, on whichever thread runs it.
void runJob(const Batch& batch, std::size_t index)
{
    OCC_CATCH_SIGNALS
    (*batch.job)(index);
}

// The task every worker runs: claim the next unconverted item until none is
// left. Bodies being converted offer their faces as batches of jobs, which
// every worker without an item left to claim helps with; on a run without
// item workers to spare, helper tasks on the pool do that instead.
class Proc : public ZrRxTask {
public:
    using Position = std::vector<WorkItem>::iterator;
    Proc(bool noSurfacesFlag, Position first, Position last) : noSurfaces(noSurfacesFlag), next(first), end(last) {}

    void cancel() override {}

    // Items are claimed from the front but converted from the last to the
    // first. The claim lock is never held across a call into the kernel, so
    // a kernel fault cannot leave it held. After the user's break no item is
    // claimed; runWorkers ends the import.
    void run(ZrRxObject* argument) override
    {
        if (!argument) {
            help();
            return;
        }
        auto* reader = static_cast<ControlReader*>(argument);
        const UserBreak& userBreak = reader->importBreak();
        std::unique_lock<ZrMutex> guard(lock);
        for (;;) {
            if (next != end && !userBreak.requested()) {
                const std::size_t index = static_cast<std::size_t>(end - next) - 1;
                ++next;
                ++converting;
                guard.unlock();
                {
                    const ConvertingMark mark{*this};
                    reader->convertItem(&noSurfaces, index);
                }
                guard.lock();
            } else if (!takeOpenJob(guard)) {
                if (converting == 0)
                    return;
                changed.wait(guard);
            }
        }
    }

    // Runs every job of a batch, on this thread and on any that help; the
    // first failure of a job is thrown here once all have ended.
    void runBatch(std::size_t count, const std::function<void(std::size_t)>& job)
    {
        Batch batch;
        batch.job = &job;
        batch.count = count;
        std::unique_lock<ZrMutex> guard(lock);
        batches.push_back(&batch);
        changed.notify_all();
        while (batch.next < batch.count)
            take(batch, guard);
        changed.wait(guard, [&] { return batch.done == batch.count; });
        batches.erase(std::find(batches.begin(), batches.end(), &batch));
        guard.unlock();
        if (batch.failure)
            std::rethrow_exception(batch.failure);
    }

    // Helper tasks take jobs until no item is being converted any more.
    void help()
    {
        std::unique_lock<ZrMutex> guard(lock);
        while (converting > 0)
            if (!takeOpenJob(guard))
                changed.wait(guard);
    }

private:
    // Lowers the count of items being converted when a conversion ends,
    // also by an exception.
    struct ConvertingMark {
        Proc& proc;
        ~ConvertingMark()
        {
            const std::lock_guard<ZrMutex> guard(proc.lock);
            --proc.converting;
            proc.changed.notify_all();
        }
    };

    // Called with the lock held; runs one job without it.
    void take(Batch& batch, std::unique_lock<ZrMutex>& guard)
    {
        const std::size_t index = batch.next++;
        guard.unlock();
        std::exception_ptr failure;
        try {
            runJob(batch, index);
        } catch (...) {
            failure = std::current_exception();
        }
        guard.lock();
        if (failure && !batch.failure)
            batch.failure = failure;
        if (++batch.done == batch.count)
            changed.notify_all();
    }

    bool takeOpenJob(std::unique_lock<ZrMutex>& guard)
    {
        for (Batch* batch : batches)
            if (batch->next < batch->count) {
                take(*batch, guard);
                return true;
            }
        return false;
    }

    ZrMutex lock;
    std::condition_variable_any changed; // an item ended, a batch opened, a batch's last job ended
    bool noSurfaces;
    Position next;
    Position end;
    std::size_t converting = 0;
    std::vector<Batch*> batches;
};

// Releases a task group when it goes, also when a task's failure leaves wait.
struct GroupReference {
    ZrRxTaskGroup* group = nullptr;
    ~GroupReference() { zrrxRelease(group); }
};

// A body with fewer faces than this prepares them on its own thread: a
// batch's hand-over costs more than such faces take.
constexpr std::size_t kFacesWorthSharing = 16;

} // namespace

void ControlReader::prepareWorkers()
{
    if (itemCount == 0)
        return;
    ZrRxThreadPoolService* pool = nullptr;
    if (ZrRxObject* found = zrrxSysRegistry()->at(L"ZrRxThreadPoolService")) {
        pool = ZrRxThreadPoolService::cast(found->queryX(ZrRxThreadPoolService::desc()));
        if (!pool)
            throw ZrError_NotThatKindOfClass(found->isA(), ZrRxThreadPoolService::desc());
        zrrxAddRef(pool);
    }
    zrrxRelease(threadPool);
    threadPool = pool;
    if (threadPool)
        workerCount = std::min(itemCount, static_cast<std::size_t>(threadPool->numThreads()));
}

void ControlReader::runWorkers()
{
    // While the workers convert, memory faults in kernel calls on any of
    // them become kernel exceptions (each worker catches its own in
    // convertItem) instead of ending the host; the host's signal handling
    // is back when the run ends.
    KernelScope kernel;
    convertAll();
    userBreak.check();
}

void ControlReader::convertAll()
{
    Proc proc(!hasSurfaces(), items.begin(), items.end());
    const int poolThreads = threadPool ? threadPool->numThreads() : 0;
    // Helpers, on a run without item workers to spare: made with the first
    // body worth sharing, ended with the run (the reference waits for them).
    GroupReference helpers;
    const bool itemsOnPool = workerCount > 1;
    facePreparation = [&](std::size_t count, const std::function<void(std::size_t)>& job) {
        const bool helped = itemsOnPool || poolThreads > 1;
        if (!helped || count < kFacesWorthSharing) {
            for (std::size_t i = 0; i < count; ++i)
                job(i);
            return;
        }
        if (!itemsOnPool && !helpers.group &&
            threadPool->createTaskGroup(helpers.group, 16, poolThreads - 1, 1) == Nimb::eOk && helpers.group)
            for (int i = 0; i < poolThreads - 1; ++i)
                helpers.group->addTask(&proc, nullptr);
        proc.runBatch(count, job);
    };
    std::unique_ptr<const ComponentIndex> components;
    if (!shapeTool.IsNull()) {
        OCC_CATCH_SIGNALS
        components = std::make_unique<const ComponentIndex>(shapeTool);
    }
    componentIndex = components.get();
    struct Clear {
        ControlReader& reader;
        ~Clear()
        {
            reader.facePreparation = nullptr;
            reader.componentIndex = nullptr;
        }
    } clear{*this};
    if (workerCount <= 1) {
        proc.run(this);
        if (helpers.group)
            helpers.group->wait();
        return;
    }
    GroupReference reference;
    if (threadPool->createTaskGroup(reference.group, 16, static_cast<int>(workerCount), 1) != Nimb::eOk ||
        !reference.group) {
        proc.run(this); // the pool refused a group: convert here rather than not at all
        return;
    }
    for (std::size_t i = 0; i < workerCount; ++i)
        reference.group->addTask(&proc, this);
    reference.group->wait();
}

void ControlReader::convertItem(bool* noSurfaces, std::size_t index)
{
    userBreak.enter(ImportPhase::converting);
    ConversionContext context;
    context.colourTool = colourToolOf(document);
    context.parallelJobs = facePreparation;
    context.componentIndex = componentIndex;
    WorkItem& item = items[index];
    // A kernel fault while converting becomes a kernel exception here, which
    // ends the import like any other failure (see runWorkers).
    OCC_CATCH_SIGNALS
    convertShape(context, item.shape, item.transformation, *noSurfaces, item.entities);
}
