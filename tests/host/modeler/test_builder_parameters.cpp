// Faces on surfaces that repeat or close up at a pole, built from edges
// alone: the builder computes their parameter curves and must place them
// so that each loop closes on the surface.
#include <gtest/gtest.h>

#include <zrbase/ZrGeCircArc3d.h>
#include <zrbase/ZrGeCylinder.h>
#include <zrbase/ZrGeLineSeg3d.h>
#include <zrbase/ZrGeNurbSurface.h>
#include <zrbase/ZrGeSphere.h>
#include <zrbr/ZrModelerGeometry.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

// One face of a surface body, its loop given edge by edge.
class OneFace {
public:
    OneFace() { m_builder.set(new AcisBrepBuilderTD(kSurfaceBody)); }

    int vertex(const ZrGePoint3d& point) { return m_builder.addVertex(point); }
    int edge(const ZrGeCurve3d& curve, int from, int to) { return m_builder.addEdge(curve, from, to); }
    void use(int edge, bool reversed) { m_uses.emplace_back(edge, reversed); }

    ZrRxObjectPtr build(const ZrGeSurface& surface)
    {
        const int face = m_builder.addFace(m_builder.addShell(m_builder.addComplex()), surface, false);
        const int loop = m_builder.addLoop(face);
        for (const auto& use : m_uses)
            EXPECT_EQ(m_builder.addCoedge(loop, use.first, use.second), Nimb::eOk);
        return m_builder.finish();
    }

private:
    ZrBrepBuilder m_builder;
    std::vector<std::pair<int, bool>> m_uses;
};

const ZrModelerGeometry* geometryOf(const ZrRxObjectPtr& result)
{
    return result ? ZrModelerGeometry::cast(result->queryX(ZrModelerGeometry::desc())) : nullptr;
}

// The face built is valid, with the area expected, and as many edges when
// asked.
void expectValidFace(const ZrRxObjectPtr& result, double area, double tolerance, int edges = -1)
{
    const ZrModelerGeometry* body = geometryOf(result);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isValid()) << body->validityReport();
    EXPECT_NEAR(std::fabs(body->area()), area, tolerance);
    if (edges >= 0) {
        EXPECT_EQ(body->numEdges(), edges);
    }
}

// A cylinder about the z axis, its angles from the x axis.
ZrGeCylinder uprightCylinder(double radius = 1.0)
{
    return ZrGeCylinder(radius, ZrGePoint3d(), ZrGeVector3d(0, 0, 1), ZrGeVector3d(1, 0, 0), ZrGeInterval(1e-12), -kPi,
                        kPi);
}

// The unit sphere's point at a longitude and latitude.
ZrGePoint3d onSphere(double longitude, double latitude)
{
    return ZrGePoint3d(std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
                       std::sin(latitude));
}

// The meridian of the unit sphere at a longitude, between two latitudes.
ZrGeCircArc3d meridian(double longitude, double fromLatitude, double toLatitude)
{
    const ZrGeVector3d towards(std::cos(longitude), std::sin(longitude), 0.0);
    const ZrGeVector3d normal(std::sin(longitude), -std::cos(longitude), 0.0); // normal x towards = +z
    return ZrGeCircArc3d(ZrGePoint3d(), normal, towards, 1.0, fromLatitude, toLatitude);
}

} // namespace

TEST(BrepBuilderParameters, AFaceWiderThanTheGapItLeavesStaysWhole)
{
    // A lune of the unit sphere from longitude pi/2 round to 2 pi in the
    // north, and on to 2 pi + 0.3 in the south: its boundary touches only
    // the two ends of its span, and a step along the equator lies across
    // the start of the sphere's longitudes.
    OneFace face;
    const int north = face.vertex(ZrGePoint3d(0, 0, 1)), south = face.vertex(ZrGePoint3d(0, 0, -1));
    const int onEquator = face.vertex(onSphere(0.0, 0.0)), further = face.vertex(onSphere(0.3, 0.0));
    const int west = face.edge(meridian(kPi / 2, -kPi / 2, kPi / 2), south, north);
    const int southEast = face.edge(meridian(0.3, -kPi / 2, 0.0), south, further);
    const int step = face.edge(ZrGeCircArc3d(ZrGePoint3d(), ZrGeVector3d(0, 0, 1), ZrGeVector3d(1, 0, 0), 1.0, 0.0, 0.3),
                               onEquator, further);
    const int northEast = face.edge(meridian(0.0, 0.0, kPi / 2), onEquator, north);
    face.use(west, true);
    face.use(southEast, false);
    face.use(step, true);
    face.use(northEast, false);
    expectValidFace(face.build(ZrGeSphere()), 3.0 * kPi + 0.3, 1e-6);
}

TEST(BrepBuilderParameters, ACurveCrossingASliverSlantwiseIsNoSeam)
{
    // A strip of a cylinder a ten-thousandth of a radian wide, closed at its
    // foot by a chord that climbs a little while crossing it.
    const double radius = 44.5, at = 0.178352, width = 1.16e-4, foot = 0.155, height = 12.65;
    const auto point = [&](double angle, double z) {
        return ZrGePoint3d(radius * std::cos(angle), radius * std::sin(angle), z);
    };
    OneFace face;
    const int lowLeft = face.vertex(point(at, 0.0)), lowRight = face.vertex(point(at + width, foot));
    const int topLeft = face.vertex(point(at, height)), topRight = face.vertex(point(at + width, height));
    const int left = face.edge(ZrGeLineSeg3d(point(at, 0.0), point(at, height)), lowLeft, topLeft);
    const int chord = face.edge(ZrGeLineSeg3d(point(at, 0.0), point(at + width, foot)), lowLeft, lowRight);
    const int right = face.edge(ZrGeLineSeg3d(point(at + width, foot), point(at + width, height)), lowRight, topRight);
    const int top = face.edge(ZrGeCircArc3d(ZrGePoint3d(0, 0, height), ZrGeVector3d(0, 0, 1), ZrGeVector3d(1, 0, 0),
                                            radius, at, at + width),
                              topLeft, topRight);
    face.use(left, true);
    face.use(chord, false);
    face.use(right, false);
    face.use(top, true);
    expectValidFace(face.build(uprightCylinder(radius)), radius * width * (height - foot / 2), 1e-6);
}

TEST(BrepBuilderParameters, APoleIsBridgedWithinTheReachOfItsVertex)
{
    // A flat spline patch whose side u = 1 has shrunk to one point, to
    // within a little more than the kernel's confusion distance: its
    // corners there are one vertex, and the loop closes across the pole.
    const double shrunk = 1.2e-7;
    ZrGePoint3dArray points;
    for (const ZrGePoint3d& p : {ZrGePoint3d(0, 0, 0), ZrGePoint3d(0, 1, 0), ZrGePoint3d(1, 0, 0),
                                 ZrGePoint3d(1, shrunk, 0)})
        points.append(p);
    ZrGeKnotVector knots(ZrGeKnotVector::globalKnotTolerance);
    for (double k : {0.0, 0.0, 1.0, 1.0})
        knots.append(k);
    const ZrGeNurbSurface patch(1, 1, 0, 0, 2, 2, points, ZrGeDoubleArray(), knots, knots);
    ASSERT_TRUE(patch.isValid());

    OneFace face;
    const int origin = face.vertex(ZrGePoint3d(0, 0, 0)), apex = face.vertex(ZrGePoint3d(1, 0, 0));
    const int top = face.vertex(ZrGePoint3d(0, 1, 0));
    const int bottom = face.edge(ZrGeLineSeg3d(ZrGePoint3d(0, 0, 0), ZrGePoint3d(1, 0, 0)), origin, apex);
    const int slope = face.edge(ZrGeLineSeg3d(ZrGePoint3d(1, shrunk, 0), ZrGePoint3d(0, 1, 0)), apex, top);
    const int side = face.edge(ZrGeLineSeg3d(ZrGePoint3d(0, 1, 0), ZrGePoint3d(0, 0, 0)), top, origin);
    face.use(bottom, false);
    face.use(slope, false);
    face.use(side, false);
    expectValidFace(face.build(patch), 0.5, 1e-6);
}

TEST(BrepBuilderParameters, AVertexGapOnACylinderIsNoPole)
{
    // A quarter of a cylinder whose one corner lies 2e-4 beside the end of
    // the line that meets it: the vertex reaches over the gap, and the
    // parameters jump there by less than that reach; no pole edge belongs
    // there.
    const double gap = 2e-4;
    const auto point = [](double angle, double z) { return ZrGePoint3d(std::cos(angle), std::sin(angle), z); };
    OneFace face;
    const int a = face.vertex(point(0, 0)), b = face.vertex(point(kPi / 2, 0));
    const int c = face.vertex(point(kPi / 2, 1)), d = face.vertex(point(0, 1));
    const ZrGeVector3d up(0, 0, 1), x(1, 0, 0);
    const int foot = face.edge(ZrGeCircArc3d(ZrGePoint3d(0, 0, 0), up, x, 1.0, 0.0, kPi / 2), a, b);
    const int rise = face.edge(ZrGeLineSeg3d(point(kPi / 2 + gap, 0), point(kPi / 2 + gap, 1)), b, c);
    const int head = face.edge(ZrGeCircArc3d(ZrGePoint3d(0, 0, 1), up, x, 1.0, 0.0, kPi / 2), d, c);
    const int back = face.edge(ZrGeLineSeg3d(point(0, 0), point(0, 1)), a, d);
    face.use(foot, false);
    face.use(rise, false);
    face.use(head, true);
    face.use(back, true);
    expectValidFace(face.build(uprightCylinder()), kPi / 2, 1e-3, 4);
}

TEST(BrepBuilderParameters, TwoEdgesKeptForOneSeamBoundAWholeTurn)
{
    // A band round a cylinder whose seam is two edges on one line, one up
    // and one down, as some files keep it.
    const ZrGeVector3d up(0, 0, 1), x(1, 0, 0);
    OneFace face;
    const int low = face.vertex(ZrGePoint3d(1, 0, 0)), high = face.vertex(ZrGePoint3d(1, 0, 1));
    const int foot = face.edge(ZrGeCircArc3d(ZrGePoint3d(0, 0, 0), up, x, 1.0, 0.0, 2 * kPi), low, low);
    const int head = face.edge(ZrGeCircArc3d(ZrGePoint3d(0, 0, 1), up, x, 1.0, 0.0, 2 * kPi), high, high);
    const int seamUp = face.edge(ZrGeLineSeg3d(ZrGePoint3d(1, 0, 0), ZrGePoint3d(1, 0, 1)), low, high);
    const int seamDown = face.edge(ZrGeLineSeg3d(ZrGePoint3d(1, 0, 1), ZrGePoint3d(1, 0, 0)), high, low);
    face.use(foot, false);
    face.use(seamUp, false);
    face.use(head, true);
    face.use(seamDown, false);
    expectValidFace(face.build(uprightCylinder()), 2 * kPi, 1e-6);
}
