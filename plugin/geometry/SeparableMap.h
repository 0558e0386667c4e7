#pragma once
// The parameters of a face's kernel surface on the spline the surface was
// converted into, where the conversion maps each parameter on its own, as
// it does for turned and extruded surfaces: the angle of a turn becomes a
// rational parameter of the spline, and a conic profile's parameter too.
#include <Geom_BSplineSurface.hxx>
#include <TopoDS_Face.hxx>

#include "geometry/EdgeLoops.h"

// Sets map.pointwise to the map from the face's surface parameters to the
// spline's, both in the face's own frame: u along a line of the spline at
// the height where the face's surface moves most with u, v along one at the
// turn where it moves most with v. False, with map unchanged, when the
// spline does not take the face's points that way (to a ten-millionth of the
// face's size at the points tried).
bool separableMapOf(const TopoDS_Face& face, const Handle(Geom_BSplineSurface)& spline, ParameterMap& map);
