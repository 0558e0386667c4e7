#pragma once
// Spreading independent jobs over the host's pool threads that are free,
// from any thread, pool threads too: the caller runs jobs itself and never
// waits for a job no thread has started, so it cannot wait on itself.
// Host-internal.
#include <cstddef>
#include <functional>

// Runs job(0) to job(count - 1), each once, in any order; returns when all
// have ended. The first failure of a job is thrown here then.
void runOnFreeThreads(std::size_t count, const std::function<void(std::size_t)>& job);
