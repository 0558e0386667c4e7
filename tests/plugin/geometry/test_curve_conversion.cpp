// Kernel edge curves into host curves.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>

#include <zrbase/ZrGeCircArc3d.h>
#include <zrbase/ZrGeEllipArc3d.h>
#include <zrbase/ZrGeLineSeg3d.h>
#include <zrbase/ZrGeNurbCurve3d.h>

#include "KernelShapes.h"
#include "geometry/CurveConversion.h"

namespace {

using shapes::hostPoint;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// Sets a tolerance of 1e-9 for the point and direction comparisons in these tests.
const ZrGeTol fineTol(1e-9, 1e-9);

// Builds an edge over the curve between parameters first and last.
TopoDS_Edge edgeOn(const Handle(Geom_Curve)& curve, double first, double last)
{
    return BRepBuilderAPI_MakeEdge(curve, first, last).Edge();
}

// BRep_Tool::Pnt already includes the vertex's location; trsf is applied on top of it.
ZrGePoint3d vertexPoint(const TopoDS_Vertex& vertex, const gp_Trsf& trsf = gp_Trsf())
{
    return hostPoint(BRep_Tool::Pnt(vertex).Transformed(trsf));
}

// Makes a circle centred at the origin in the XY plane, running counterclockwise about Z.
Handle(Geom_Circle) circle(double radius) { return new Geom_Circle(gp_Ax2(), radius); }

TEST(ConvertEdgeCurve, QuarterCircleBothWays)
{
    // h = r / √2 ≈ 1.414 puts (h, h) at 45°, the middle of the quarter from (r, 0) to (0, r).
    const double r = 2.0, h = r / std::sqrt(2.0);
    const TopoDS_Edge edge = edgeOn(circle(r), 0, kPi / 2);
    struct Case {
        ZrGePoint3d start, end, through, notThrough;
    } cases[] = {
        {{r, 0, 0}, {0, r, 0}, {h, h, 0}, {-h, -h, 0}},
        {{0, r, 0}, {r, 0, 0}, {-h, -h, 0}, {h, h, 0}},
    };
    for (const Case& c : cases) {
        // The same edge is converted with its ends in either order, and the arc keeps the circle's
        // counterclockwise sense. Reversed ends therefore give the three-quarter arc through (−h,
        // −h), not the quarter through (h, h).
        const auto arc = convertEdgeCurve(edge, circle(r), c.start, c.end, gp_Trsf());
        ASSERT_TRUE(arc);
        EXPECT_EQ(arc->type(), ZrGe::kCircArc3d);
        ZrGePoint3d start, end;
        ASSERT_TRUE(arc->hasStartPoint(start) && arc->hasEndPoint(end));
        EXPECT_TRUE(start.isEqualTo(c.start, fineTol));
        EXPECT_TRUE(end.isEqualTo(c.end, fineTol));
        EXPECT_TRUE(arc->isOn(c.through, fineTol));
        EXPECT_FALSE(arc->isOn(c.notThrough, fineTol));
    }
}

TEST(ConvertEdgeCurve, FullCircleStartsAtItsPoint)
{
    gp_Trsf placement;
    // This rotates by 0.5 rad about X, then moves to (5, 6, 7). The circle's centre lies on the
    // rotation axis, so it lands at (5, 6, 7).
    placement.SetRotation(gp_Ax1(gp_Pnt(), gp_Dir(1, 0, 0)), 0.5);
    placement.SetTranslationPart(gp_Vec(5, 6, 7));
    // The edge is a full turn starting at parameter 1, not 0.
    const TopoDS_Edge edge = edgeOn(circle(3.0), 1.0, 1.0 + kTwoPi);
    const auto converted = shapes::convertEdge(edge, placement);
    ASSERT_TRUE(converted);
    const auto& arc = static_cast<const ZrGeCircArc3d&>(*converted);
    // Angles run exactly from 0 to 2π, so the host arc's angle 0 sits at the edge's start: the
    // point at parameter 1, carried by the placement.
    EXPECT_EQ(arc.startAng(), 0.0);
    EXPECT_EQ(arc.endAng(), kTwoPi);
    EXPECT_TRUE(arc.isClosed());
    const ZrGePoint3d start = hostPoint(gp_Pnt(3 * std::cos(1.0), 3 * std::sin(1.0), 0).Transformed(placement));
    EXPECT_TRUE(arc.startPoint().isEqualTo(start, fineTol));
    EXPECT_TRUE(arc.center().isEqualTo(ZrGePoint3d(5, 6, 7), fineTol));
}

TEST(ConvertEdgeCurve, MirroredCircleKeepsItsSense)
{
    // Mirrored in the YZ plane, the quarter from (2,0) to (0,2) becomes the
    // quarter from (-2,0) to (0,2): through (-h, h), not the long way round.
    gp_Trsf mirror;
    // This mirrors in the plane through the origin normal to X, which reverses handedness.
    mirror.SetMirror(gp_Ax2(gp_Pnt(), gp_Dir(1, 0, 0)));
    const double h = std::sqrt(2.0);
    const auto arc = shapes::convertEdge(edgeOn(circle(2.0), 0, kPi / 2), mirror);
    ASSERT_TRUE(arc);
    // (−h, h) lies on the mirrored quarter. (h, −h) would only lie on the three-quarter arc taken
    // the long way round.
    EXPECT_TRUE(arc->isOn(ZrGePoint3d(-h, h, 0), fineTol));
    EXPECT_FALSE(arc->isOn(ZrGePoint3d(h, -h, 0), fineTol));
}

TEST(ConvertEdgeCurve, SplinesAreCutToTheEdge)
{
    // The spline's parameters run from 0 to 2, and each case cuts an edge from within that range.
    const Handle(Geom_BSplineCurve) spline = shapes::openSpline();
    struct Case {
        const char* what;
        double first, last;
    } cases[] = {
        {"whole curve", 0.0, 2.0},
        {"part", 0.3, 1.7},
        {"from the start", 0.0, 0.6},
        {"to the end", 1.2, 2.0},
    };
    for (const Case& c : cases) {
        const auto converted = shapes::convertEdge(edgeOn(spline, c.first, c.last));
        ASSERT_TRUE(converted) << c.what;
        ASSERT_EQ(converted->type(), ZrGe::kNurbCurve3d);
        const auto& nurbs = static_cast<const ZrGeNurbCurve3d&>(*converted);
        // The host spline's parameter range equals the edge's, and its middle point matches the
        // kernel curve at the same parameter, so parameters map one to one.
        EXPECT_NEAR(nurbs.startParam(), c.first, 1e-9) << c.what;
        EXPECT_NEAR(nurbs.endParam(), c.last, 1e-9) << c.what;
        EXPECT_TRUE(nurbs.evalPoint((c.first + c.last) / 2)
                        .isEqualTo(hostPoint(spline->Value((c.first + c.last) / 2)), fineTol))
            << c.what;
        // A non-rational kernel spline converts without weights.
        EXPECT_EQ(nurbs.numWeights(), 0) << c.what;
    }
    // The same point at both ends: nothing is left of the spline.
    const ZrGePoint3d middle = hostPoint(spline->Value(1.0));
    // With start and end both at the point of parameter 1, nothing of the spline is left, and the
    // conversion returns nothing.
    EXPECT_FALSE(convertEdgeCurve(edgeOn(spline, 0, 2), Handle(Geom_Curve)(spline), middle, middle, gp_Trsf()));

    const auto rational = shapes::convertEdge(edgeOn(shapes::openSpline(true), 0, 2));
    ASSERT_TRUE(rational);
    // The rational variant of the fixture keeps its weights through the conversion.
    EXPECT_EQ(static_cast<const ZrGeNurbCurve3d&>(*rational).weightAt(2), 2.0);
}

// Knots a trillionth apart are two knots to the kernel and one to the host,
// where their multiplicities add up past the degree. Outside the edge they
// are left out with the rest of the spline the edge does not use.
TEST(ConvertEdgeCurve, KnotsTheHostWouldMergeAreCutAway)
{
    TColgp_Array1OfPnt poles(1, 8);
    for (int i = 1; i <= 8; ++i)
        poles.SetValue(i, gp_Pnt(i, (i % 3) * 0.7, 0.2 * i * i));
    TColStd_Array1OfReal knots(1, 4);
    TColStd_Array1OfInteger mults(1, 4);
    // This builds eight poles of degree 3, with knots 0, 1, 1 + 1e-12 and 2 of multiplicities 4,
    // 2, 2 and 4. That makes 12 knot entries, matching 8 poles + degree + 1. If merged, the two
    // middle knots would have multiplicity 4, above the degree 3.
    const double values[] = {0.0, 1.0, 1.0 + 1e-12, 2.0};
    const int counts[] = {4, 2, 2, 4};
    for (int i = 0; i < 4; ++i) {
        knots.SetValue(i + 1, values[i]);
        mults.SetValue(i + 1, counts[i]);
    }
    const Handle(Geom_BSplineCurve) spline = new Geom_BSplineCurve(poles, knots, mults, 3);

    // The edge from 1.2 to 2.0 lies past both close knots.
    const auto converted = shapes::convertEdge(edgeOn(spline, 1.2, 2.0));
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->type(), ZrGe::kNurbCurve3d);
    const auto& nurbs = static_cast<const ZrGeNurbCurve3d&>(*converted);
    ZrGeDoubleArray distinct;
    ZrGeIntArray multiplicities;
    nurbs.knots().getDistinctKnots(distinct, &multiplicities);
    // Only interior distinct knots are checked; the end knots of a clamped spline carry degree +
    // 1.
    for (int i = 1; i + 1 < multiplicities.length(); ++i)
        EXPECT_LE(multiplicities[i], nurbs.degree()) << "at knot " << distinct[i];
    EXPECT_NEAR(nurbs.startParam(), 1.2, 1e-9);
    EXPECT_NEAR(nurbs.endParam(), 2.0, 1e-9);
    // Points inside the edge, up to its end, match the kernel spline at the same parameter.
    for (double t : {1.2, 1.5, 1.9, 2.0})
        EXPECT_TRUE(nurbs.evalPoint(t).isEqualTo(hostPoint(spline->Value(t)), fineTol)) << t;
    EXPECT_EQ(spline->NbKnots(), 4); // the kernel's curve is left as it was
}

TEST(ConvertEdgeCurve, StraightSplineIsALine)
{
    const Handle(Geom_BSplineCurve) straight = fixtures::oneSpanSpline({gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)});
    // A one-span spline from (0,0,0) to (4,0,0) is straight. The line runs exactly between the end
    // points passed in, (1,0,0) and (3,0,0), not between the spline's own ends.
    const auto line = convertEdgeCurve(edgeOn(straight, 0, 1), Handle(Geom_Curve)(straight), ZrGePoint3d(1, 0, 0), ZrGePoint3d(3, 0, 0),
                                       gp_Trsf());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->type(), ZrGe::kLineSeg3d);
    EXPECT_EQ(static_cast<const ZrGeLineSeg3d&>(*line).startPoint(), ZrGePoint3d(1, 0, 0));
    EXPECT_EQ(static_cast<const ZrGeLineSeg3d&>(*line).endPoint(), ZrGePoint3d(3, 0, 0));
}

TEST(ConvertEdgeCurve, PeriodicSplineIsCopiedAndKeptWhole)
{
    const Handle(Geom_BSplineCurve) spline = shapes::periodicSpline();
    struct Case {
        const char* what;
        double first, last;
    } cases[] = {
        {"one period", 0.0, 8.0},
        {"inside the period", 1.5, 6.0},
        {"across the seam", 6.5, 9.5},
        {"a period from elsewhere", 3.0, 11.0},
    };
    // Ranges may start anywhere in the periodic spline and cross its seam, as 6.5 to 9.5 does. The
    // ends must match the kernel curve at the edge's own parameters.
    for (const Case& c : cases) {
        const auto converted = shapes::convertEdge(edgeOn(spline, c.first, c.last));
        ASSERT_TRUE(converted) << c.what;
        ZrGePoint3d start, end;
        converted->hasStartPoint(start);
        converted->hasEndPoint(end);
        EXPECT_TRUE(start.isEqualTo(hostPoint(spline->Value(c.first)), fineTol)) << c.what;
        EXPECT_TRUE(end.isEqualTo(hostPoint(spline->Value(c.last)), fineTol)) << c.what;
        const double middle = (c.first + c.last) / 2;
        // The middle point is checked with a looser tolerance of 1e-7 than the ends.
        EXPECT_TRUE(converted->isOn(hostPoint(spline->Value(middle)), ZrGeTol(1e-7, 1e-7))) << c.what;
        // Only a range of exactly 8 parameter units is expected to convert to a closed curve.
        EXPECT_EQ(converted->isClosed(fineTol), c.last - c.first == 8.0) << c.what;
    }
    // Shared kernel geometry is left as it was.
    EXPECT_TRUE(spline->IsPeriodic());
    // The kernel spline is still periodic with its 9 knots, so the conversion works on a copy.
    EXPECT_EQ(spline->NbKnots(), 9);
}

TEST(ConvertEdgeCurve, EllipseAngles)
{
    // The ellipse is centred at (1, 2, 3) in a plane normal to Z, with axes 5 and 2.
    const Handle(Geom_Ellipse) ellipse = new Geom_Ellipse(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1)), 5.0, 2.0);
    struct Case {
        const char* what;
        double first, last, start, end;
    } cases[] = {
        {"closed", 0.0, kTwoPi, 0.0, kTwoPi},
        {"closed from elsewhere", 2.0, 2.0 + kTwoPi, 2.0, 2.0 + kTwoPi},
        {"part", 0.5, 2.5, 0.5, 2.5},
        {"across angle zero", 5.5, 0.5 + kTwoPi, 5.5, 0.5 + kTwoPi},
    };
    // Angles are the edge's parameters as they stand, even past 2π: 5.5 to 0.5 + 2π ≈ 6.78 is not
    // wrapped back into 0 to 2π.
    for (const Case& c : cases) {
        const auto converted = shapes::convertEdge(edgeOn(ellipse, c.first, c.last));
        ASSERT_TRUE(converted) << c.what;
        const auto& arc = static_cast<const ZrGeEllipArc3d&>(*converted);
        EXPECT_NEAR(arc.startAng(), c.start, 1e-9) << c.what;
        EXPECT_NEAR(arc.endAng(), c.end, 1e-9) << c.what;
        // Evaluating the host arc at 1.0 gives the kernel ellipse's point at 1.0, so both use the
        // same angle parameter.
        EXPECT_TRUE(arc.evalPoint(1.0).isEqualTo(hostPoint(ellipse->Value(1.0)), fineTol));
    }
}

// A hyperbola or parabola edge, moved by a location like a part placed in
// an assembly.
void expectConicThroughItsVertices(const Handle(Geom_Curve)& conic, double first, double last)
{
    // This rotates by 0.8 rad about an axis through (1, 1, 1) along (1, 2, 3), then moves by (10,
    // −4, 2).
    gp_Trsf move;
    move.SetRotation(gp_Ax1(gp_Pnt(1, 1, 1), gp_Dir(1, 2, 3)), 0.8);
    move.SetTranslationPart(gp_Vec(10, -4, 2));
    for (const gp_Trsf& location : {gp_Trsf(), move}) {
        // The location is put on the edge, not on the curve, so the conversion must take it from
        // the edge.
        const TopoDS_Edge edge = TopoDS::Edge(edgeOn(conic, first, last).Moved(TopLoc_Location(location)));
        const auto converted = shapes::convertEdge(edge);
        ASSERT_TRUE(converted);
        // Hyperbolas and parabolas come out as NURBS curves.
        EXPECT_EQ(converted->type(), ZrGe::kNurbCurve3d);
        ZrGePoint3d start, end;
        converted->hasStartPoint(start);
        converted->hasEndPoint(end);
        // The ends are compared, at a 1e-7 tolerance, with the edge's vertices, whose points
        // include the location.
        EXPECT_TRUE(start.isEqualTo(vertexPoint(TopExp::FirstVertex(edge)), ZrGeTol(1e-7, 1e-7)));
        EXPECT_TRUE(end.isEqualTo(vertexPoint(TopExp::LastVertex(edge)), ZrGeTol(1e-7, 1e-7)));
        // A point a third of the way into the range, moved by the same location, must lie on the
        // result.
        const ZrGePoint3d inside = hostPoint(conic->Value((first + last) / 3).Transformed(location));
        EXPECT_TRUE(converted->isOn(inside, ZrGeTol(1e-7, 1e-7)));
    }
}

TEST(ConvertEdgeCurve, HyperbolaAndParabolaInTheirFrame)
{
    // The frame is off the axes: origin (3, 0, 1), normal (0, 1, 1), X direction (1, 0, 0).
    const gp_Ax2 frame(gp_Pnt(3, 0, 1), gp_Dir(0, 1, 1), gp_Dir(1, 0, 0));
    expectConicThroughItsVertices(new Geom_Hyperbola(frame, 4.0, 1.5), -1.0, 1.5);
    expectConicThroughItsVertices(new Geom_Parabola(frame, 2.0), -3.0, 2.0);
}

TEST(ConvertEdgeCurve, LinesEmptyCurvesAndCurvesWithoutAHostForm)
{
    const ZrGePoint3d a(1, 2, 3), b(4, 6, 3);
    // The line runs from (1, 2, 3) along (0.6, 0.8, 0). Going 5 along it gives (1 + 3, 2 + 4, 3) =
    // (4, 6, 3), which is b.
    const TopoDS_Edge edge = edgeOn(new Geom_Line(gp_Pnt(1, 2, 3), gp_Dir(0.6, 0.8, 0)), 0, 5);
    // With a null curve handle, the result is the line between the points given, the same as with
    // the line's own curve.
    const auto fromEmpty = convertEdgeCurve(edge, Handle(Geom_Curve)(), a, b, gp_Trsf());
    const auto fromLine = shapes::convertEdge(edge);
    for (const auto* line : {fromEmpty.get(), fromLine.get()}) {
        ASSERT_TRUE(line);
        EXPECT_EQ(line->type(), ZrGe::kLineSeg3d);
        EXPECT_TRUE(static_cast<const ZrGeLineSeg3d*>(line)->startPoint().isEqualTo(a, fineTol));
        EXPECT_TRUE(static_cast<const ZrGeLineSeg3d*>(line)->endPoint().isEqualTo(b, fineTol));
    }

    // Bezier and offset curves have no host form of their own: they become
    // splines that follow them, with the edge's ends.
    TColgp_Array1OfPnt poles(1, 3);
    poles.SetValue(1, gp_Pnt(0, 0, 0));
    poles.SetValue(2, gp_Pnt(1, 1, 0));
    poles.SetValue(3, gp_Pnt(2, 0, 0));
    const Handle(Geom_Curve) followed[] = {
        new Geom_BezierCurve(poles),
        new Geom_OffsetCurve(circle(1.0), 0.5, gp_Dir(0, 0, 1)),
        new Geom_TrimmedCurve(new Geom_OffsetCurve(circle(1.0), 0.5, gp_Dir(0, 0, 1)), 0, 1),
    };
    for (const auto& curve : followed) {
        // The trace names the curve type in any failure.
        SCOPED_TRACE(curve->DynamicType()->Name());
        // The range 0.2 to 0.9 lies inside each curve's domain, including the trimmed offset
        // curve's 0 to 1.
        const auto spline = shapes::convertEdge(edgeOn(curve, 0.2, 0.9));
        ASSERT_TRUE(spline);
        EXPECT_EQ(spline->type(), ZrGe::kNurbCurve3d);
        ZrGePoint3d start, end;
        ASSERT_TRUE(spline->hasStartPoint(start) && spline->hasEndPoint(end));
        EXPECT_TRUE(start.isEqualTo(hostPoint(curve->Value(0.2)), fineTol));
        EXPECT_TRUE(end.isEqualTo(hostPoint(curve->Value(0.9)), fineTol));
        // Interior points are checked at 1e-6, a looser tolerance than the ends.
        for (double t : {0.3, 0.55, 0.8})
            EXPECT_TRUE(spline->isOn(hostPoint(curve->Value(t)), ZrGeTol(1e-6, 1e-6))) << t;
    }

    // A trimmed circle (as readers give seam edges) is its circle.
    const Handle(Geom_Curve) trimmed = new Geom_TrimmedCurve(circle(1.0), 0, kPi);
    // The edge passed is the line edge, yet the result follows the trimmed curve: a quarter arc
    // from (1,0,0) to (0,1,0) through (√0.5, √0.5).
    const auto arc = convertEdgeCurve(edge, trimmed, ZrGePoint3d(1, 0, 0), ZrGePoint3d(0, 1, 0), gp_Trsf());
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->type(), ZrGe::kCircArc3d);
    EXPECT_TRUE(arc->isOn(ZrGePoint3d(std::sqrt(0.5), std::sqrt(0.5), 0), fineTol));
}

TEST(NearlyEqual, AbsoluteThenRelativeForSmallTolerances)
{
    // Points 1e-11 apart pass the absolute test at 1e-10. At 1e6, a gap of 1e-5 is 1e-11 relative
    // and passes, while 1e-3 is 1e-9 relative and fails. With tolerance 1e-6 only the absolute
    // test runs, and 1e-5 fails it. 0 and 1e-9 fail both tests, and equal values pass at zero
    // tolerance.
    struct Case {
        double a, b, tol;
        bool equal;
    } cases[] = {
        {1.0, 1.0 + 1e-11, 1e-10, true},   // absolute
        {1e6, 1e6 + 1e-5, 1e-10, true},    // relative, tolerance below 1e-7
        {1e6, 1e6 + 1e-3, 1e-10, false},
        {1e6, 1e6 + 1e-5, 1e-6, false},    // no relative test from 1e-7 up
        {0.0, 1e-9, 1e-10, false},
        {-2.0, -2.0, 0.0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearlyEqual(c.a, c.b, c.tol), c.equal) << c.a << " " << c.b << " " << c.tol;
}

} // namespace
