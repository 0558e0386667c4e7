// Kernel faces into face entries: surface kinds, placement, nappes, tori,
// directions and which faces carry parameter curves.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <BRepTools.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>

#include <zrbase/ZrGeCone.h>
#include <zrbase/ZrGePlane.h>
#include <zrbase/ZrGeTorus.h>

#include "Fixtures.h"
#include "GeometryTestSupport.h"
#include "KernelShapes.h"
#include "geometry/SeparableMap.h"
#include "geometry/SurfaceConversion.h"

namespace {

// Used for full turns in u and for the torus's v ranges around pi.
constexpr double kPi = 3.141592653589793;

// Faces come in the order TopExp::MapShapes first meets them, indexed from 1, so the default picks
// the first face of the shape, such as one side of a box.
TopoDS_Face faceOf(const TopoDS_Shape& shape, int index = 1)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    return TopoDS::Face(faces(index));
}

// The face's entry, or null when the face is left out.
struct Converted {
    // Shared builder data the conversion fills; a rectangular plane face is expected to leave four
    // edges here.
    BrepBuilderInitialData record;
    // convertFace appends the face's entry here, or leaves it empty when the face is left out.
    Shell faces;
    const FaceEntry* entry() const { return faces.isEmpty() ? nullptr : &faces[0]; }
};

// faceTrsf is trsf multiplied by the face's own location, so the location acts first and trsf then
// moves the result, while trsf alone is passed on too.
std::unique_ptr<Converted> convert(const TopoDS_Face& face, const gp_Trsf& trsf = gp_Trsf(),
                                   const ShapeColour& colour = ShapeColour())
{
    // Kept on the heap so that entry() pointers and the references the tests take into faces stay
    // put when the result is moved out.
    auto converted = std::make_unique<Converted>();
    ConversionContext context;
    TopLoc_Location location;
    // The surface comes back without the face's location, which arrives separately in location and
    // is folded into faceTrsf below.
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
    gp_Trsf faceTrsf = trsf;
    faceTrsf.Multiply(location.Transformation());
    convertFace(context, face, surface, faceTrsf, trsf, colour, converted->record, converted->faces);
    return converted;
}

// Stops at the first coedge of any loop that holds a parameter curve; an entry with no loops or no
// curves gives false.
bool anyParameterCurve(const FaceEntry& entry)
{
    for (const Loop& loop : entry.loops)
        for (const CoedgeEntry& coedge : loop)
            if (coedge.parameterCurve)
                return true;
    return false;
}

// A whole turn of a cone whose reference radius is 5 at v = 0, cut to [vMin, vMax] along the
// generatrix; with semi-angle 0.5 the apex lies at v = -5 / sin(0.5), about -10.4.
TopoDS_Face coneFace(double semiAngle, double vMin, double vMax)
{
    const Handle(Geom_ConicalSurface) cone = new Geom_ConicalSurface(gp_Ax3(), semiAngle, 5.0);
    return BRepBuilderAPI_MakeFace(cone, 0.0, 2 * kPi, vMin, vMax, 1e-7).Face();
}

} // namespace

TEST(ConvertFace, TrimmedPlaneIsItsBasisPlacedAndColoured)
{
    // A plane at z = 2 and the same plane under a rectangular trim: both faces cover u in [0, 3],
    // v in [0, 4], inside the trim's [-5, 5] square, and the trimmed one is expected to come out
    // as its basis plane.
    const Handle(Geom_Plane) plane = new Geom_Plane(gp_Ax3(gp_Pnt(0, 0, 2), gp::DZ(), gp::DX()));
    const Handle(Geom_RectangularTrimmedSurface) trimmed = new Geom_RectangularTrimmedSurface(plane, -5.0, 5.0, -5.0, 5.0);
    ShapeColour red;
    red.hasColour = true;
    red.colour.setRGB(254, 0, 0);
    const auto onPlane = convert(BRepBuilderAPI_MakeFace(plane, 0, 3, 0, 4, 1e-7).Face(), fixtures::translation(10, 0, 0));
    const auto onTrimmed = convert(BRepBuilderAPI_MakeFace(trimmed, 0, 3, 0, 4, 1e-7).Face(),
                                   fixtures::translation(10, 0, 0), red);
    // Both entries must be the plane at z = 2 moved by the translation, so its point is (10, 0,
    // 2), with one loop of four coedges for the rectangle.
    for (const Converted* c : {onPlane.get(), onTrimmed.get()}) {
        ASSERT_NE(c->entry(), nullptr);
        const auto& host = static_cast<const ZrGePlane&>(*c->entry()->surface);
        EXPECT_EQ(host.type(), ZrGe::kPlane);
        EXPECT_EQ(host.pointOnPlane(), ZrGePoint3d(10, 0, 2));
        EXPECT_TRUE(host.normal().isCodirectionalTo(ZrGeVector3d(0, 0, 1)));
        EXPECT_EQ(c->entry()->loops.length(), 1);
        EXPECT_EQ(c->entry()->loops[0].length(), 4);
        EXPECT_EQ(c->record.edges.length(), 4);
        EXPECT_EQ(c->entry()->reserved104, -1);
    }
    // A default ShapeColour leaves hasColour at 0; the red one sets it to 1 and passes its red
    // value of 254 on.
    EXPECT_EQ(onPlane->entry()->hasColour, 0);
    EXPECT_EQ(onTrimmed->entry()->hasColour, 1);
    EXPECT_EQ(onTrimmed->entry()->colour.red(), 254);
}

TEST(ConvertFace, DirectionFollowsTheFaceAndTheExtrusionTrim)
{
    const TopoDS_Face box = faceOf(BRepPrimAPI_MakeBox(1, 2, 3).Shape());
    // A closed spline profile: the prism's side is an extrusion surface.
    const TopoDS_Edge closed = BRepBuilderAPI_MakeEdge(shapes::periodicSpline()).Edge();
    const TopoDS_Edge segment = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(5, 1, 0)).Edge();
    const TopoDS_Face closedProfile = faceOf(BRepPrimAPI_MakePrism(closed, gp_Vec(0, 0, 3)).Shape());
    const TopoDS_Face openProfile = faceOf(BRepPrimAPI_MakePrism(segment, gp_Vec(0, 0, 3)).Shape());
    // forward and reversed are the expected directions for each orientation of the face: the box
    // face and the open-profile extrusion give 0 forward and 1 reversed, the closed-profile
    // extrusion the other way round.
    struct Case {
        const char* name;
        TopoDS_Face face;
        int forward, reversed;
    } cases[] = {
        {"plane", box, 0, 1},
        {"closed-profile extrusion", closedProfile, 1, 0},
        {"open-profile extrusion", openProfile, 0, 1},
    };
    for (const Case& c : cases)
        for (const bool reverse : {false, true}) {
            TopoDS_Face face = c.face;
            // Only the orientation of this copy changes; the geometry it shares with c.face stays
            // as it is.
            face.Orientation(reverse ? TopAbs_REVERSED : TopAbs_FORWARD);
            const auto converted = convert(face);
            ASSERT_NE(converted->entry(), nullptr) << c.name;
            EXPECT_EQ(converted->entry()->direction, reverse ? c.reversed : c.forward) << c.name << reverse;
        }
}

TEST(ConvertFace, ConeNappes)
{
    // Apex at v = -5 / sin(0.5) along +Z: v in [0, 4] is on the nappe that
    // opens along +Z, v in [-20, -15] beyond the apex on the other one. The
    // kernel's normal points away from the axis on both, as the host's does:
    // the face keeps its direction.
    struct Case {
        const char* name;
        double semiAngle, vMin, vMax;
        bool otherNappe;
        int direction;
    } cases[] = {
        {"near nappe", 0.5, 0.0, 4.0, false, 0},
        {"far nappe", 0.5, -20.0, -15.0, true, 0},
        {"negative angle, near", -0.5, 0.0, 4.0, true, 0},
        {"negative angle, far", -0.5, 15.0, 20.0, false, 0},
    };
    for (const Case& c : cases) {
        const auto converted = convert(coneFace(c.semiAngle, c.vMin, c.vMax));
        ASSERT_NE(converted->entry(), nullptr) << c.name;
        const auto& cone = static_cast<const ZrGeCone&>(*converted->entry()->surface);
        ASSERT_EQ(cone.type(), ZrGe::kCone);
        EXPECT_TRUE(cone.axisOfSymmetry().isCodirectionalTo(ZrGeVector3d(0, 0, c.otherNappe ? -1 : 1))) << c.name;
        EXPECT_EQ(converted->entry()->direction, c.direction) << c.name;
        // Cones carry no parameter curves on either nappe, unlike the NURBS box face in the torus
        // test.
        EXPECT_FALSE(anyParameterCurve(*converted->entry())) << c.name;
    }
}

TEST(ConvertFace, AppleTorusPartsAndParameterCurvesOnlyOnNurbs)
{
    // Major radius 3 below minor radius 5: the tube crosses the axis. Near
    // v = 0 the face is on the outer (apple) part; near v = pi the kernel
    // points lie across the axis, on the inner (lemon) part.
    const Handle(Geom_ToroidalSurface) torus = new Geom_ToroidalSurface(gp_Ax3(), 3.0, 5.0);
    const auto apple = convert(BRepBuilderAPI_MakeFace(torus, 0.0, 1.0, -0.5, 0.5, 1e-7).Face());
    const auto lemon = convert(BRepBuilderAPI_MakeFace(torus, 0.0, 1.0, kPi - 0.3, kPi + 0.3, 1e-7).Face());
    ASSERT_TRUE(apple->entry() && lemon->entry());
    const auto& appleTorus = static_cast<const ZrGeTorus&>(*apple->entry()->surface);
    const auto& lemonTorus = static_cast<const ZrGeTorus&>(*lemon->entry()->surface);
    // The apple part keeps the kernel's radii 3 and 5; the lemon part comes out with both negated,
    // -3 and -5.
    EXPECT_EQ(appleTorus.majorRadius(), 3.0);
    EXPECT_EQ(appleTorus.minorRadius(), 5.0);
    EXPECT_EQ(lemonTorus.majorRadius(), -3.0);
    EXPECT_EQ(lemonTorus.minorRadius(), -5.0);
    EXPECT_FALSE(anyParameterCurve(*apple->entry()));

    // NurbsConvert turns the box's planar faces into B-spline surfaces, which become host NURBS
    // entries, and these do carry parameter curves.
    const auto nurbs = convert(faceOf(BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeBox(1, 2, 3).Shape()).Shape()));
    ASSERT_NE(nurbs->entry(), nullptr);
    EXPECT_EQ(nurbs->entry()->surface->type(), ZrGe::kNurbSurface);
    EXPECT_TRUE(anyParameterCurve(*nurbs->entry()));
}

TEST(ConvertFace, SurfacesWithoutHostFormBecomeSplines)
{
    // A Bezier patch keeps its parameters as a spline; an offset plane is a
    // plane; an offset of a surface with no elementary offset is a spline
    // that follows it.
    TColgp_Array2OfPnt poles(1, 3, 1, 3);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            poles.SetValue(i, j, gp_Pnt(i, j, (i * j) % 2));
    const Handle(Geom_BezierSurface) bezier = new Geom_BezierSurface(poles);
    const Handle(Geom_OffsetSurface) offsetPlane = new Geom_OffsetSurface(new Geom_Plane(gp_Ax3()), 2.0);
    const Handle(Geom_OffsetSurface) offsetPatch = new Geom_OffsetSurface(bezier, 0.25);
    // kind is the host type each case must become; kernel is the surface whose points the host
    // surface must pass through.
    const struct {
        const char* what;
        TopoDS_Face face;
        ZrGe::EntityId kind;
        Handle(Geom_Surface) kernel;
    } cases[] = {
        {"Bezier", BRepBuilderAPI_MakeFace(bezier, 1e-7).Face(), ZrGe::kNurbSurface, Handle(Geom_Surface)(bezier)},
        {"offset plane", BRepBuilderAPI_MakeFace(offsetPlane, 0, 1, 0, 1, 1e-7).Face(), ZrGe::kPlane, Handle(Geom_Surface)(offsetPlane)},
        {"offset patch", BRepBuilderAPI_MakeFace(offsetPatch, 0, 1, 0, 1, 1e-7).Face(), ZrGe::kNurbSurface,
         Handle(Geom_Surface)(offsetPatch)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto converted = convert(c.face);
        const FaceEntry* entry = converted->entry();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->surface->type(), c.kind);
        // Three kernel points at (0.1, 0.2), (0.5, 0.5) and (0.9, 0.7) must lie on the host
        // surface within 1e-5; only positions are compared, not parameters, so the offset plane
        // passes as a plane at z = 2.
        for (const auto& uv : {std::make_pair(0.1, 0.2), std::make_pair(0.5, 0.5), std::make_pair(0.9, 0.7)})
            EXPECT_TRUE(entry->surface->isOn(shapes::hostPoint(c.kernel->Value(uv.first, uv.second)), ZrGeTol(1e-5, 1e-5)));
    }
}

TEST(SeparableMap, FollowsTurnsAndExtrusionsPointByPoint)
{
    // Splines of a turned arc and of an extruded circle have their own
    // parameters; the map takes every point of the face onto the spline,
    // the two ends of a whole turn to the two ends of the spline.
    const Handle(Geom_Curve) arc = new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(gp_Pnt(6, 0, 0), gp::DY()), 2.0), 0.5, 2.5);
    const Handle(Geom_Surface) turn = new Geom_SurfaceOfRevolution(arc, gp::OZ());
    const Handle(Geom_Surface) extrusion =
        new Geom_SurfaceOfLinearExtrusion(new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 3.0), gp::DZ());
    const struct {
        const char* what;
        TopoDS_Face face;
        Handle(Geom_Surface) trimmed;
        bool wholeTurn;
    } cases[] = {
        {"whole turn", BRepBuilderAPI_MakeFace(turn, 0.0, 2 * kPi, 0.5, 2.5, 1e-7).Face(),
         new Geom_RectangularTrimmedSurface(turn, 0.0, 2 * kPi, 0.5, 2.5), true},
        {"half of an extruded circle", BRepBuilderAPI_MakeFace(extrusion, kPi, 2 * kPi, 1.0, 3.0, 1e-7).Face(),
         new Geom_RectangularTrimmedSurface(extrusion, 0.0, 2 * kPi, -10.0, 10.0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Handle(Geom_BSplineSurface) spline = GeomConvert::SurfaceToBSplineSurface(c.trimmed);
        ParameterMap map;
        // separableMapOf must succeed and fill in a pointwise function that turns face parameters
        // (u, v) into spline parameters (x, y).
        ASSERT_TRUE(separableMapOf(c.face, spline, map));
        ASSERT_TRUE(map.pointwise);
        double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
        BRepTools::UVBounds(c.face, u1, u2, v1, v2);
        const Handle(Geom_Surface) kernel = BRep_Tool::Surface(c.face);
        // A 9 by 9 grid over the face's UV bounds with both ends included: u = u1 + (u2 - u1) * i
        // / 8, so on the whole turn u runs 0, pi/4, ..., 2pi.
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j) {
                const double u = u1 + (u2 - u1) * i / 8, v = v1 + (v2 - v1) * j / 8;
                double x = 0.0, y = 0.0;
                ASSERT_TRUE(map.pointwise(u, v, x, y)) << u << ' ' << v;
                EXPECT_LT(spline->Value(x, y).Distance(kernel->Value(u, v)), 1e-7) << u << ' ' << v;
            }
        // At u1 and u2 a whole turn meets itself, so the distance check can't tell which end of
        // the spline each maps to; their images must lie the spline's whole u span apart.
        if (c.wholeTurn) {
            double start = 0.0, end = 0.0, y = 0.0;
            ASSERT_TRUE(map.pointwise(u1, v1, start, y) && map.pointwise(u2, v1, end, y));
            double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
            spline->Bounds(x1, x2, y1, y2);
            EXPECT_NEAR(std::fabs(end - start), x2 - x1, 1e-9);
        }
    }
}
