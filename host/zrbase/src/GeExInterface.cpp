/*
 * Measures the size of 3D curves and turns 2D curves into splines for the host's geometry
 * interface. curveSize gives a line segment its length; for other curves it fits a box around the
 * kernel curve over the host interval, moved by the kernel shift, and takes the box's diagonal. A
 * spline keeps the last size measured with its kernel data, so asking again for the same interval
 * skips the fit. convertToNurbCurve turns a line segment into a straight spline, copies a valid
 * spline, and returns null for anything else. Unless the caller asks for the same parameter, the
 * result is moved onto [0, 1].
 */
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Standard_Failure.hxx>

#include <cmath>
#include <memory>

#include "GeKernel.h"
#include "zrbase/GeExInterface.h"
#include "zrbase/ZrGeLineSeg2d.h"
#include "zrbase/ZrGeLineSeg3d.h"

namespace {

// Makes a degree-1 spline whose knots repeat each end, so its parameter matches the line's. For
// example, the interval [2, 5] gives knots {2, 2, 5, 5}. An empty, reversed or NaN interval fails
// the test below and gives null.
ZrGeNurbCurve2d* lineAsSpline(const ZrGeLineSeg2d& line)
{
    ZrGeInterval range;
    line.getInterval(range);
    if (!(range.upperBound() > range.lowerBound()))
        return nullptr;
    ZrGeKnotVector knots;
    for (double knot : {range.lowerBound(), range.lowerBound(), range.upperBound(), range.upperBound()})
        knots.append(knot);
    ZrGePoint2dArray points;
    points.append(line.startPoint());
    points.append(line.endPoint());
    return new ZrGeNurbCurve2d(1, knots, points, ZrGeDoubleArray(), false);
}

// The same curve over [0, 1]: every knot mapped linearly.
ZrGeNurbCurve2d* overUnitInterval(const ZrGeNurbCurve2d& spline)
{
    // For knots {2, 2, 5, 5}, lower is 2 and scale is 1/3, which gives {0, 0, 1, 1}. The knot
    // tolerance is scaled by the same factor, so it keeps its size relative to the knot spacing.
    const double lower = spline.startParam();
    const double scale = 1.0 / (spline.endParam() - lower);
    ZrGeKnotVector knots(spline.knots().tolerance() * scale);
    for (int i = 0; i < spline.numKnots(); ++i)
        knots.append((spline.knotAt(i) - lower) * scale);
    return new ZrGeNurbCurve2d(spline.degree(), knots, spline.controlPoints(), spline.weights(),
                               spline.isPeriodicFlag());
}

} // namespace

GeExInterface& GeExInterface::get()
{
    // A function-local static is built once, on first call, and C++11 makes that first
    // construction thread-safe.
    static GeExInterface instance;
    return instance;
}

namespace {

// Returns the diagonal of the kernel curve's bounding box over the shifted range. It returns 0
// when the box stays void or the kernel throws.
double measuredCurveSize(const GeKernel::Curve& kernel, const ZrGeInterval& range)
{
    try {
        Bnd_Box box;
        const GeomAdaptor_Curve adaptor(kernel.curve, range.lowerBound() + kernel.shift,
                                        range.upperBound() + kernel.shift);
        BndLib_Add3dCurve::AddOptimal(adaptor, 0.0, box);
        return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
    } catch (const Standard_Failure&) {
        return 0.0;
    }
}

} // namespace

double GeExInterface::curveSize(const ZrGeCurve3d& curve) const
{
    // A segment's box diagonal equals its length, so lines skip the kernel.
    if (curve.type() == ZrGe::kLineSeg3d)
        return static_cast<const ZrGeLineSeg3d&>(curve).length();
    const GeKernel::Curve kernel = GeKernel::curve(curve);
    ZrGeInterval range;
    curve.getInterval(range);
    // An unbounded interval has no finite box, so it counts as size 0, as does a curve with no
    // kernel form.
    if (kernel.curve.IsNull() || !range.isBounded())
        return 0.0;
    // A spline's size is remembered with its kernel form; other curves are
    // measured in closed form.
    const ZrGeKernelData* kept = curve.type() == ZrGe::kNurbCurve3d
                                     ? GeKernelAccess::data(static_cast<const ZrGeNurbCurve3d&>(curve))
                                     : nullptr;
    double size = 0.0;
    if (kept && kept->measuredSize(range.lowerBound(), range.upperBound(), size))
        return size;
    size = measuredCurveSize(kernel, range);
    if (kept)
        kept->keepSize(range.lowerBound(), range.upperBound(), size);
    return size;
}

ZrGeNurbCurve2d* GeExInterface::convertToNurbCurve(const ZrGeCurve2d& curve, const ZrGeTol&,
                                                    bool sameParameter) const
{
    std::unique_ptr<ZrGeNurbCurve2d> spline;
    if (curve.type() == ZrGe::kLineSeg2d)
        spline.reset(lineAsSpline(static_cast<const ZrGeLineSeg2d&>(curve)));
    else if (curve.type() == ZrGe::kNurbCurve2d && static_cast<const ZrGeNurbCurve2d&>(curve).isValid())
        spline.reset(static_cast<const ZrGeNurbCurve2d&>(curve).copy());
    // When the parameter need not be kept, the spline moves onto [0, 1].
    if (spline && !sameParameter)
        spline.reset(overUnitInterval(*spline));
    // The caller owns the result.
    return spline.release();
}
