#include "ModelCycles.h"

#include <algorithm>
#include <vector>

#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>

namespace {

// The distinct entities of the graph that entity refers to, by number.
std::vector<int> referredTo(const Interface_Graph& graph, const Handle(Standard_Transient)& entity)
{
    std::vector<int> numbers;
    for (Interface_EntityIterator shared = graph.Shareds(entity); shared.More(); shared.Next())
        if (const int number = graph.EntityNumber(shared.Value()))
            numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

} // namespace

Handle(Standard_Transient) entityOnReferenceCycle(const Interface_Graph& graph)
{
    // Entities are peeled off from those that refer to nothing left; what
    // cannot be peeled off is on a cycle or refers to one.
    const int size = graph.Size();
    std::vector<std::vector<int>> refers(static_cast<std::size_t>(size) + 1);
    std::vector<std::vector<int>> referredBy(static_cast<std::size_t>(size) + 1);
    std::vector<std::size_t> unresolved(static_cast<std::size_t>(size) + 1, 0);
    std::vector<int> ready;
    for (int number = 1; number <= size; ++number) {
        if (graph.Entity(number).IsNull())
            continue;
        refers[static_cast<std::size_t>(number)] = referredTo(graph, graph.Entity(number));
        for (const int target : refers[static_cast<std::size_t>(number)])
            referredBy[static_cast<std::size_t>(target)].push_back(number);
        unresolved[static_cast<std::size_t>(number)] = refers[static_cast<std::size_t>(number)].size();
        if (unresolved[static_cast<std::size_t>(number)] == 0)
            ready.push_back(number);
    }
    while (!ready.empty()) {
        const int done = ready.back();
        ready.pop_back();
        for (const int referrer : referredBy[static_cast<std::size_t>(done)])
            if (--unresolved[static_cast<std::size_t>(referrer)] == 0)
                ready.push_back(referrer);
    }
    for (int number = 1; number <= size; ++number) {
        if (unresolved[static_cast<std::size_t>(number)] == 0)
            continue;
        // Following unresolved references as many steps as there are
        // entities ends on the cycle itself.
        int at = number;
        for (int step = 0; step < size; ++step) {
            for (const int target : refers[static_cast<std::size_t>(at)])
                if (unresolved[static_cast<std::size_t>(target)] != 0) {
                    at = target;
                    break;
                }
        }
        return graph.Entity(at);
    }
    return Handle(Standard_Transient)();
}
