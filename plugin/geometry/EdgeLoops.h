#pragma once
// A face's boundary turned into loops of the builder record: wires are
// collected and chained first, loops built once the face's surface exists.
#include <Geom2d_Curve.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Trsf.hxx>

#include <zrbase/ZrGeCurve2d.h>
#include <zrbase/ZrGeCurve3d.h>
#include <zrbase/ZrGeInterval.h>
#include <zrbase/ZrGeSurface.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "assembly/Colours.h"
#include "geometry/BrepRecord.h"
#include "geometry/ConversionContext.h"
#include "geometry/SharedRef.h"

// One use of an edge in a wire.
struct WireEdge {
    // 1 when the face uses the edge against its curve: its orientation as
    // explored from the face, which holds the face's and the wire's too,
    // turned round under a mirroring placement.
    int reversed = 0;
    SharedRef<ZrGeCurve3d> curve;
    // World points of the edge's first and last vertex, the edge's own
    // orientation ignored, and the same two in loop direction.
    ZrGePoint3d firstPoint, lastPoint;
    ZrGePoint3d startPoint, endPoint;
    bool degenerate = false; // the edge has no 3D curve
    // The kernel's own parameter curve of the edge on the face, over the
    // kernel edge's range.
    Handle(Geom2d_Curve) kernelParameterCurve;
    std::pair<double, double> kernelRange{0.0, 0.0};
    // How far the file lets the edge stray from its faces, in world units.
    double kernelTolerance = 0.0;
    // The kernel parameter curve was carried through a pointwise map: it
    // is a fit of the file's own, which the file's tolerance does not cover.
    bool kernelCurveFitted = false;
};

using CollectedWire = std::vector<WireEdge>;

// Converts and chains every wire of face; shapeTrsf places the face's shape
// in the world. False when the face has no wire, a wire keeps no edge or a
// wire cannot be chained; the face is then left out.
bool collectFaceWires(const TopoDS_Face& face, const gp_Trsf& shapeTrsf, std::vector<CollectedWire>& wires);

// Orders edges so that each starts where the one before ends, beginning with
// the first edge and never flipping one. Where several edges start at the
// chain's end (a seam used twice) the earliest is taken, and a later one
// only when the earliest leads to a dead end. On a gap the wire is emptied
// and the answer is false.
bool chainWire(CollectedWire& wire);

EdgeKey edgeKeyOf(const WireEdge& edge);

// How a host surface's parameters follow the kernel surface's it was made
// from: (u, v) -> (scaleU * u + offsetU, scaleV * v + offsetV), or, where
// the conversion changed their spacing, each host parameter a function of
// one kernel parameter, given point by point.
struct ParameterMap {
    double scaleU = 1.0, offsetU = 0.0;
    double scaleV = 1.0, offsetV = 0.0;
    // Set when the map is not affine: the host parameters of kernel ones,
    // false where it finds none.
    std::function<bool(double u, double v, double& hostU, double& hostV)> pointwise;
};

// Carries the kernel parameter curves of the wires' edges into the host
// surface's parameters: exactly through an affine map, through a pointwise
// one as a spline through mapped points. Without a map, and where the
// pointwise map fails, they are dropped and the loops get projected ones.
void mapKernelParameterCurves(std::vector<CollectedWire>& wires, const ParameterMap* map);

// Where a NURBS surface closes on itself: its two sides in u or in v are
// one curve in space.
struct SurfaceClosure {
    ZrGeInterval u{1e-12}, v{1e-12}; // the parameter ranges
    bool closedU = false, closedV = false;
};

// The parameter curves of a face's coedges on its NURBS surface, found
// before its loops are built, where they depend on nothing but the face: by
// wire and use, empty where a use is degenerate or none was found. Made on
// any thread.
struct FaceParameterCurves {
    bool found = false; // false: the surface wants none
    SurfaceClosure closure;
    std::vector<std::vector<SharedRef<ZrGeCurve2d>>> curves;
};
FaceParameterCurves parameterCurvesOf(const std::vector<CollectedWire>& wires, const ZrGeSurface& surface);

// Adds the loops of the collected wires to face, and their edges and
// vertices to record, reusing those the maps already know. Edges without a
// 3D curve become loops of their own. On a NURBS surface every coedge gets
// its parameter curve when the host can project it: the one found already
// when found is given (parameterCurvesOf of the same wires and surface).
void buildFaceLoops(const std::vector<CollectedWire>& wires, const ShapeColour& faceColour,
                    BrepBuilderInitialData& record, FaceEntry& face, EdgeMap& edgeMap, VertexMap& vertexMap,
                    const FaceParameterCurves* found = nullptr);

// The parameter curve of curve on surface as a new NURBS 2D curve, or null
// when the projection fails or its ends do not meet the curve's.
std::unique_ptr<ZrGeCurve2d> projectParameterCurve(const ZrGeCurve3d& curve, const ZrGeSurface& surface);
