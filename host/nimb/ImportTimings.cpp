#include "ImportTimings.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

#include <zrbase/ZrRxDictionary.h>
#include <zrbase/ZrRxThreadPoolService.h>
#include <zrbr/ZrBrepBuilder.h>

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the whole process (every thread), user and system.
double processCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// When each tick came, in order, by the clock and in processor time.
std::vector<double> tickTimes;
std::vector<double> tickCpu;

// Processor time of each thread that converts, at the conversion's start
// (the read's end, the third callback) and end (the 75th): the host thread
// first, then the pool's threads.
std::vector<double> threadsAtConvertStart, threadsAtConvertEnd;

double hostThreadCpu()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<double> threadCpu()
{
    std::vector<double> seconds{hostThreadCpu()};
    if (ZrRxObject* found = zrrxSysRegistry()->at(L"ZrRxThreadPoolService"))
        if (auto* pool = ZrRxThreadPoolService::cast(found->queryX(ZrRxThreadPoolService::desc())))
            for (double poolThread : pool->threadCpuSeconds())
                seconds.push_back(poolThread);
    return seconds;
}
void (*nextTick)() = nullptr;

// The time of the n-th tick (1-based), or fallback when there were fewer.
double tickAt(const std::vector<double>& ticks, std::size_t n, double fallback)
{
    return n <= ticks.size() ? ticks[n - 1] : fallback;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

void ImportTimings::start()
{
    tickTimes.clear();
    tickCpu.clear();
    threadsAtConvertStart.clear();
    threadsAtConvertEnd.clear();
    m_buildBefore = zrbrBuildSeconds();
    m_buildCpuBefore = zrbrBuildCpuSeconds();
    m_cpuStart = processCpu();
    m_start = now();
}

void ImportTimings::finish()
{
    m_end = now();
    m_cpuEnd = processCpu();
    m_buildAfter = zrbrBuildSeconds();
    m_buildCpuAfter = zrbrBuildCpuSeconds();
}

void ImportTimings::onTick()
{
    tickTimes.push_back(now());
    tickCpu.push_back(processCpu());
    if (tickTimes.size() == 3)
        threadsAtConvertStart = threadCpu();
    else if (tickTimes.size() == 75)
        threadsAtConvertEnd = threadCpu();
    if (nextTick)
        nextTick();
}

void ImportTimings::setNext(void (*next)()) { nextTick = next; }

namespace {

// One line of phases from the tick stamps of one clock. The callback comes
// from the second tick on: its second call starts the read, its third (the
// first of the 72 after the read) ends it, and the first of the 25 after
// the conversion (its 75th) ends that.
void printPhases(const char* label, const std::string& file, const std::vector<double>& ticks, double start,
                 double end, double build, std::ostream& out)
{
    const double readStart = tickAt(ticks, 2, start);
    const double readEnd = tickAt(ticks, 3, end);
    const double convertEnd = tickAt(ticks, 75, readEnd);
    const double convert = convertEnd - readEnd;
    char line[512];
    std::snprintf(line, sizeof line,
                  "%s %s: read %.3f s, convert %.3f s (plug-in %.3f s, host builder %.3f s), blocks %.3f s, "
                  "total %.3f s, peak %.1f MB\n",
                  label, file.c_str(), readEnd - readStart, convert, convert - build > 0.0 ? convert - build : 0.0,
                  build, end - convertEnd, end - start, peakMegabytes());
    out << line;
}

} // namespace

void ImportTimings::print(const std::string& file, std::ostream& out) const
{
    printPhases("timings", file, tickTimes, m_start, m_end, m_buildAfter - m_buildBefore, out);
    printPhases("cpu", file, tickCpu, m_cpuStart, m_cpuEnd, m_buildCpuAfter - m_buildCpuBefore, out);
    if (threadsAtConvertStart.empty() || threadsAtConvertEnd.size() != threadsAtConvertStart.size())
        return;
    // How the conversion's work spread over the threads: all of it against
    // the busiest thread's share is what it would gain on as many idle cores.
    std::string line = "threads " + file + ": convert on the host thread and each pool thread";
    double work = 0.0, busiest = 0.0;
    char figure[64];
    for (std::size_t i = 0; i < threadsAtConvertStart.size(); ++i) {
        const double spent = threadsAtConvertEnd[i] - threadsAtConvertStart[i];
        work += spent;
        busiest = std::max(busiest, spent);
        std::snprintf(figure, sizeof figure, "%s %.3f s", i == 0 ? "" : ",", spent);
        line += figure;
    }
    std::snprintf(figure, sizeof figure, "; work / busiest %.2f\n", busiest > 0.0 ? work / busiest : 0.0);
    out << line << figure;
}
