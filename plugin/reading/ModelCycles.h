#pragma once
// Reference cycles in a read model: an entity that, through the entities it
// refers to, comes back to itself (an oriented edge whose edge is itself, a
// mapped item inside the representation it maps). The kernel follows such
// references by recursion until its stack overflows, which no signal handler
// survives, so a model with a cycle is not transferred.
#include <Standard_Handle.hxx>
#include <Standard_Transient.hxx>

class Interface_Graph;

// An entity on a reference cycle of the graph, or null when there is none.
// Linear in the graph's size, without recursion.
Handle(Standard_Transient) entityOnReferenceCycle(const Interface_Graph& graph);
