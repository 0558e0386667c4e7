// The bounds of a curve's size measure and the questions they settle.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Geom_Circle.hxx>
#include <GeomConvert.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>

#include <zrbase/GeExInterface.h>
#include <zrbase/ZrGeCircArc3d.h>
#include <zrbase/ZrGeLineSeg3d.h>

#include <memory>
#include <string>
#include <vector>

#include "KernelShapes.h"
#include "geometry/CurveSize.h"

namespace {

struct NamedCurve {
    std::string name;
    std::unique_ptr<ZrGeCurve3d> curve;
};

// Builds a kernel edge over the parameter range [first, last] of the curve and converts it with
// the given placement, which is the identity when left out.
std::unique_ptr<ZrGeCurve3d> converted(const Handle(Geom_Curve)& curve, double first, double last,
                                       const gp_Trsf& placement = gp_Trsf())
{
    return shapes::convertEdge(BRepBuilderAPI_MakeEdge(curve, first, last).Edge(), placement);
}

std::vector<NamedCurve> curvesOfEveryKind()
{
    std::vector<NamedCurve> curves;
    curves.push_back({"open spline", converted(shapes::openSpline(), 0.0, 1.0)});
    curves.push_back({"rational spline", converted(shapes::openSpline(true), 0.0, 1.0)});
    curves.push_back({"piece of a spline", converted(shapes::openSpline(), 0.2, 0.7)});
    curves.push_back({"closed spline", converted(shapes::periodicSpline(), 6.5, 9.5)});
    // A radius-3 circle trimmed to the angles 0 to 4 and turned into a rational spline; the next
    // line takes its range from the converted curve itself rather than from those angles.
    const Handle(Geom_Curve) arc = GeomConvert::CurveToBSplineCurve(
        new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(), 3.0), 0.0, 4.0));
    curves.push_back({"arc as a rational spline", converted(arc, arc->FirstParameter(), arc->LastParameter())});
    gp_Trsf tiny;
    // Scaling by 1e-7 shrinks the spline almost to a point, so the bounds are checked at a measure
    // near zero.
    tiny.SetScale(gp_Pnt(), 1e-7);
    curves.push_back({"spline shrunk to a point", converted(shapes::openSpline(), 0.0, 1.0, tiny)});
    // Its length is 5: the legs 3 and 4 give a hypotenuse of 5.
    curves.push_back({"line", std::make_unique<ZrGeLineSeg3d>(ZrGePoint3d(0, 0, 0), ZrGePoint3d(3, 4, 0))});
    curves.push_back({"circular arc", std::make_unique<ZrGeCircArc3d>(ZrGePoint3d(1, 1, 1), ZrGeVector3d(0, 0, 1),
                                                                      ZrGeVector3d(1, 0, 0), 2.0, 0.0, 2.0)});
    return curves;
}

TEST(CurveSize, BoundsHoldTheMeasureAndSettleWhatItWould)
{
    for (const NamedCurve& named : curvesOfEveryKind()) {
        SCOPED_TRACE(named.name);
        ASSERT_TRUE(named.curve);
        // The kernel's own measure is the reference that the bounds and the exact value are
        // checked against.
        const double exact = GeExInterface::get().curveSize(*named.curve);
        const CurveSize size(*named.curve);
        EXPECT_LE(size.lower(), exact);
        EXPECT_GE(size.upper(), exact);
        EXPECT_DOUBLE_EQ(size.exact(), exact);
        // Distances across the bounds and right at the measure itself.
        for (const double factor : {1e-6, 1e-3, 1.0})
            for (const double share : {0.0, 0.5, 0.999999, 1.0, 1.000001, 2.0, 50.0}) {
                const double distance = exact * factor * share;
                // covers must agree with a direct comparison against the exact measure for every
                // share, including shares that fall between lower and upper.
                EXPECT_EQ(size.covers(distance, factor), distance <= exact * factor) << factor << " " << share;
            }
    }
}

TEST(CurveSize, FitDistanceNeverFallsAsTheSizeGrows)
{
    double before = 0.0;
    // The sizes 0.009, 0.0099999, 0.01 and 0.02 straddle 0.01, so no change of rule there may
    // lower the distance.
    for (const double size : {0.0, 1e-6, 0.009, 0.0099999, 0.01, 0.02, 1.0, 500.0}) {
        EXPECT_GE(fitDistance(size), before) << size;
        before = fitDistance(size);
    }
    // 0.005 gives 1e-5 rather than a thousandth of itself (5e-6), while 20 gives exactly a
    // thousandth, 0.02.
    EXPECT_DOUBLE_EQ(fitDistance(0.005), 1e-5);
    EXPECT_DOUBLE_EQ(fitDistance(20.0), 0.02);
}

} // namespace
