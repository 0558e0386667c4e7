#pragma once
// Real values of a read model that no model holds: not finite, or larger
// than kLargestModelValue. The kernel's shape healing and projections loop
// for ever or fault on such values, so a model that holds one is not
// transferred at all: any of its numbers may be damaged, and what depends on
// the damaged entity cannot be told apart from what does not without the
// transfer itself.
//
// Looked at: points, directions, vectors, conic and surface radii and
// angles, knots, weights, offsets, trimming parameters, transformation
// scales and matrices, and the measures that scale the model (units and
// uncertainties in STEP, the global section in IGES).
#include <string>

#include <Standard_Handle.hxx>

class IGESData_IGESModel;
class StepData_StepModel;

constexpr double kLargestModelValue = 1e100;

// True when value is finite and its size at most kLargestModelValue.
bool isModelValue(double value);

// The first damaged entity of the model, as "#918 (StepGeom_CartesianPoint)
// holds nan", or "" when every value looked at is a model value.
std::string damagedStepEntity(const Handle(StepData_StepModel)& model);
std::string damagedIgesEntity(const Handle(IGESData_IGESModel)& model);
