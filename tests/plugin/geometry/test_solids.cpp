// Kernel solids converted into 3D solids and built by the host's builder:
// the bodies must be valid and enclose the kernel's volume, directly and
// read back from STEP and IGES files.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepGProp.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <GProp_GProps.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>

#include <zrbr/ZrModelerGeometry.h>
#include <zrdb/ZrDbBody.h>

#include "Fixtures.h"
#include "KernelGeometry.h"
#include "GeometryTestSupport.h"

namespace {

using support::Converted;

// Integrated on the shape's NURBS form: the kernel's integration of some
// surface kinds (extrusions) strays by several percent.
double kernelVolume(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::VolumeProperties(BRepBuilderAPI_NurbsConvert(shape).Shape(), properties, 1e-7);
    return properties.Mass();
}

struct SolidCase {
    std::string name;
    TopoDS_Shape shape;
};

std::vector<SolidCase> solidCases()
{
    std::vector<SolidCase> cases;
    for (const fixtures::NamedShape& solid : fixtures::solidsOfEverySurfaceKind())
        cases.push_back({solid.name, solid.shape});
    return cases;
}

void expectSolidLike(const Converted& converted, const TopoDS_Shape& kernel, const std::string& what)
{
    ASSERT_EQ(converted.entities.size(), 1u) << what;
    const ZrModelerGeometry* body = support::bodyOf(converted.entities[0]);
    ASSERT_NE(body, nullptr) << what;
    EXPECT_TRUE(ZrDb3dSolid::cast(converted.entities[0].get())) << what;
    EXPECT_TRUE(body->isValid()) << what << ": " << body->validityReport();
    EXPECT_EQ(body->numSolids(), 1) << what;
    const double expected = kernelVolume(kernel);
    EXPECT_NEAR(body->volume(), expected, 1e-3 * expected) << what;
}

} // namespace

TEST(Solids, KernelSolidsBuildValidBodiesWithTheirVolume)
{
    support::HostServices host;
    for (const SolidCase& c : solidCases())
        expectSolidLike(support::convert(c.shape), c.shape, c.name);
}

namespace {

// Placements a work item can bring: mirrors and scales turn every surface
// kind's parameters and normals round in their own way.
std::vector<std::pair<const char*, gp_Trsf>> placements()
{
    gp_Trsf mirror;
    mirror.SetMirror(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0)));
    gp_Trsf scale;
    scale.SetScale(gp_Pnt(-4, 0, 1), 2.5);
    gp_Trsf pointMirror;
    pointMirror.SetScale(gp_Pnt(0, 0, 0), -0.5);
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 3, 0), gp_Dir(1, 2, 3)), 1.1);
    turn.SetTranslationPart(gp_Vec(5, -7, 2));
    return {{"mirror", mirror}, {"scale", scale}, {"point mirror", pointMirror}, {"mirror and scale", mirror * scale},
            {"turn", turn}};
}

// The volume a placement gives a solid: scaled by |det| of its linear part.
double placedVolume(double volume, const gp_Trsf& placement)
{
    const double scale = std::fabs(placement.ScaleFactor());
    return volume * scale * scale * scale;
}

} // namespace

TEST(Solids, MirroredAndScaledSolidsStayTrue)
{
    support::HostServices host;
    for (const SolidCase& c : solidCases())
        for (const auto& placement : placements()) {
            const std::string what = c.name + " under " + placement.first;
            const Converted converted = support::convert(c.shape, placement.second);
            ASSERT_EQ(converted.entities.size(), 1u) << what;
            const ZrModelerGeometry* body = support::bodyOf(converted.entities[0]);
            ASSERT_NE(body, nullptr) << what;
            EXPECT_TRUE(body->isValid()) << what << ": " << body->validityReport();
            const double expected = placedVolume(kernelVolume(c.shape), placement.second);
            EXPECT_NEAR(body->volume(), expected, 1e-5 * expected) << what;
        }
}

namespace {

// A face of a turned arc that runs on past the arc's trim towards the axis,
// as files have them: its edges and parameter curves made on the turn of
// the longer arc, its surface the turn of the trimmed one.
TopoDS_Face turnPastItsTrim()
{
    const Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 0), gp::DY()), 5.0);
    const Handle(Geom_Surface) longer =
        new Geom_SurfaceOfRevolution(new Geom_TrimmedCurve(circle, 0.05, 1.5), gp::OZ());
    const Handle(Geom_Surface) trimmed =
        new Geom_SurfaceOfRevolution(new Geom_TrimmedCurve(circle, 0.1, 1.5), gp::OZ());
    const TopoDS_Face made = BRepBuilderAPI_MakeFace(longer, 0.3, 2.8, 0.05, 1.5, 1e-7).Face();
    BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face, trimmed, 1e-7);
    for (TopExp_Explorer edges(made, TopAbs_EDGE); edges.More(); edges.Next()) {
        double first = 0.0, last = 0.0;
        const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
        const Handle(Geom2d_Curve) onLonger = BRep_Tool::CurveOnSurface(edge, made, first, last);
        builder.UpdateEdge(edge, onLonger, trimmed, TopLoc_Location(), 1e-7);
    }
    for (TopoDS_Iterator wires(made); wires.More(); wires.Next())
        builder.Add(face, wires.Value());
    return face;
}

// Faces on every part of every surface kind, alone: each becomes a surface
// whose area is the face's, facing the way the face does.
std::vector<SolidCase> loneFaces()
{
    const Handle(Geom_ConicalSurface) cone = new Geom_ConicalSurface(gp_Ax3(), 0.5, 5.0);
    const Handle(Geom_ToroidalSurface) apple = new Geom_ToroidalSurface(gp_Ax3(), 3.0, 5.0);
    // A turned spline whose face runs across the profile, where the turn's
    // parameter starts.
    const Handle(Geom_SurfaceOfRevolution) turned = new Geom_SurfaceOfRevolution(
        fixtures::oneSpanSpline({gp_Pnt(3, 0, 0), gp_Pnt(6, 0, 2), gp_Pnt(4, 0, 5), gp_Pnt(7, 0, 8)}), gp::OZ());
    // Offsets: of the turned spline (no elementary form) and of a cylinder
    // (a cylinder again); and a Bezier patch.
    const Handle(Geom_OffsetSurface) offsetTurn = new Geom_OffsetSurface(turned, 0.75);
    const Handle(Geom_OffsetSurface) offsetCylinder =
        new Geom_OffsetSurface(new Geom_CylindricalSurface(gp_Ax3(), 4.0), -1.5);
    TColgp_Array2OfPnt patchPoles(1, 3, 1, 3);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            patchPoles.SetValue(i, j, gp_Pnt(5.0 * i, 4.0 * j, (i * j) % 2 ? 2.0 : -1.0));
    const Handle(Geom_BezierSurface) bezier = new Geom_BezierSurface(patchPoles);
    std::vector<SolidCase> faces = {
        {"turn past its profile's trim", turnPastItsTrim()},
        {"revolution across its profile", BRepBuilderAPI_MakeFace(turned, -1.0, 2.0, 0.0, 1.0, 1e-7).Face()},
        {"offset revolution", BRepBuilderAPI_MakeFace(offsetTurn, 0.5, 3.0, 0.0, 1.0, 1e-7).Face()},
        {"offset cylinder", BRepBuilderAPI_MakeFace(offsetCylinder, 0.5, 2.5, -1.0, 3.0, 1e-7).Face()},
        {"Bezier patch", BRepBuilderAPI_MakeFace(bezier, 1e-7).Face()},
        {"cone, near nappe", BRepBuilderAPI_MakeFace(cone, 0.0, 2.0, 0.0, 4.0, 1e-7).Face()},
        {"cone, far nappe", BRepBuilderAPI_MakeFace(cone, 0.0, 2.0, -20.0, -15.0, 1e-7).Face()},
        {"apple torus, outer part", BRepBuilderAPI_MakeFace(apple, 0.0, 1.0, -0.5, 0.5, 1e-7).Face()},
        {"apple torus, lemon part", BRepBuilderAPI_MakeFace(apple, 0.0, 1.0, 2.8, 3.5, 1e-7).Face()},
    };
    for (const SolidCase& solid : solidCases())
        for (TopExp_Explorer explorer(solid.shape, TopAbs_FACE); explorer.More(); explorer.Next())
            faces.push_back({solid.name, explorer.Current()});
    return faces;
}

double kernelArea(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(BRepBuilderAPI_NurbsConvert(shape).Shape(), properties, 1e-9);
    return properties.Mass();
}

} // namespace

TEST(Solids, EveryKindOfFaceAloneFacesOut)
{
    support::HostServices host;
    for (const SolidCase& c : loneFaces())
        for (const auto& placement : placements()) {
            const std::string what = "a face of " + c.name + " under " + placement.first;
            const Converted converted = support::convert(c.shape, placement.second);
            ASSERT_EQ(converted.entities.size(), 1u) << what;
            const ZrModelerGeometry* body = support::bodyOf(converted.entities[0]);
            ASSERT_NE(body, nullptr) << what;
            EXPECT_TRUE(body->isValid()) << what << ": " << body->validityReport();
            const double scale = placement.second.ScaleFactor();
            const double expected = kernelArea(c.shape) * scale * scale;
            EXPECT_NEAR(body->area(), expected, 1e-4 * expected) << what;
        }
}

TEST(Solids, ReadBackFromStepAndIges)
{
    support::HostServices host;
    for (const SolidCase& c : solidCases())
        for (const bool iges : {false, true}) {
            const std::string what = c.name + (iges ? " (IGES)" : " (STEP)");
            const auto items = support::readItems(c.shape, iges);
            ASSERT_EQ(items.size(), 1u) << what;
            expectSolidLike(items[0], c.shape, what);
        }
}
