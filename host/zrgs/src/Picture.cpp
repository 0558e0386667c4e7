/*
 * Saves a picture of a drawing's model space to an image file. zrgsSavePicture checks the
 * database, the size and the X display, and builds the scene with zrgsBuildScene. render then
 * draws it off screen with Open CASCADE: a viewer with two lights, an orthographic isometric view
 * in a virtual window, and one structure holding a group for each face set, edge set, curve and
 * point. The view is fitted twice before the pixels are read back and written to the path. Open
 * CASCADE failures during rendering come back as an error status with text, not as exceptions.
 */
#include "zrgs/ZrGsPicture.h"

#include <algorithm>
#include <cstdlib>

#include <Aspect_DisplayConnection.hxx>
#include <Graphic3d_ArrayOfPoints.hxx>
#include <Graphic3d_ArrayOfPolylines.hxx>
#include <Graphic3d_ArrayOfSegments.hxx>
#include <Graphic3d_ArrayOfTriangles.hxx>
#include <Graphic3d_AspectFillArea3d.hxx>
#include <Graphic3d_AspectLine3d.hxx>
#include <Graphic3d_AspectMarker3d.hxx>
#include <Graphic3d_Group.hxx>
#include <Graphic3d_Structure.hxx>
#include <Image_AlienPixMap.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <Precision.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <V3d_AmbientLight.hxx>
#include <V3d_DirectionalLight.hxx>
#include <V3d_View.hxx>
#include <V3d_Viewer.hxx>
#include <Xw_Window.hxx>

#include "DrawingScene.h"

namespace {

// Pictures that would need more memory than this many pixels are refused.
constexpr long kMaxPixels = 8192L * 8192L;

// Channels 0 to 255 become 0 to 1 in sRGB, so 255 is full intensity.
Quantity_Color colourOf(ZrGsRgb rgb)
{
    return Quantity_Color(rgb.red / 255.0, rgb.green / 255.0, rgb.blue / 255.0, Quantity_TOC_sRGB);
}

// Same level on all three channels; grey(25) draws edges, grey(0) is the fill aspect's edge
// colour.
Quantity_Color grey(int level) { return colourOf({static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level),
                                                  static_cast<std::uint8_t>(level)}); }

gp_Pnt kernelPoint(const ZrGePoint3d& p) { return gp_Pnt(p.x, p.y, p.z); }

// A surface lit mostly by its own colour, with a faint sheen.
Graphic3d_MaterialAspect matte(const Quantity_Color& colour)
{
    // Ambient takes 30% and diffuse 70% of the colour; a dim grey specular gives the sheen, and
    // there is no emission.
    Graphic3d_MaterialAspect material(Graphic3d_NameOfMaterial_UserDefined);
    material.SetMaterialType(Graphic3d_MATERIAL_PHYSIC);
    material.SetAmbientColor(Quantity_Color(colour.Rgb() * 0.3f));
    material.SetDiffuseColor(Quantity_Color(colour.Rgb() * 0.7f));
    material.SetSpecularColor(Quantity_Color(Graphic3d_Vec3(0.08f)));
    material.SetEmissiveColor(Quantity_Color(Graphic3d_Vec3(0.0f)));
    material.SetShininess(0.4f);
    return material;
}

void addFaces(const Handle(Graphic3d_Structure)& structure, ZrGsRgb rgb, bool closed, const ZrGsTriangles& triangles)
{
    // An empty corner list adds no group.
    if (triangles.corners.empty())
        return;
    Handle(Graphic3d_ArrayOfTriangles) array = new Graphic3d_ArrayOfTriangles(
        static_cast<int>(triangles.points.size()), static_cast<int>(triangles.corners.size()),
        Graphic3d_ArrayFlags_VertexNormal);
    for (std::size_t i = 0; i < triangles.points.size(); ++i) {
        const ZrGeVector3d& n = triangles.normals[i];
        // gp_Dir cannot be built from a zero vector, so zero normals are replaced by +Z.
        array->AddVertex(kernelPoint(triangles.points[i]), n.isZeroLength() ? gp_Dir(0, 0, 1) : gp_Dir(n.x, n.y, n.z));
    }
    // Corners index from 0, while Open CASCADE edges index from 1, hence the +1. A trailing
    // incomplete triple is skipped: 7 corners make two triangles.
    for (std::size_t i = 0; i + 2 < triangles.corners.size(); i += 3)
        array->AddEdges(triangles.corners[i] + 1, triangles.corners[i + 1] + 1, triangles.corners[i + 2] + 1);
    Graphic3d_MaterialAspect material = matte(colourOf(rgb));
    Handle(Graphic3d_AspectFillArea3d) aspect = new Graphic3d_AspectFillArea3d(
        Aspect_IS_SOLID, colourOf(rgb), grey(0), Aspect_TOL_SOLID, 1.0, material, material);
    // A closed body is seen from outside only: a face turned inside out
    // leaves a hole instead of passing for a good one.
    aspect->SetFaceCulling(closed ? Graphic3d_TypeOfBackfacingModel_BackCulled
                                  : Graphic3d_TypeOfBackfacingModel_DoubleSided);
    Handle(Graphic3d_Group) group = structure->NewGroup();
    group->SetClosed(closed);
    group->SetGroupPrimitivesAspect(aspect);
    group->AddPrimitiveArray(array);
}

void addLines(const Handle(Graphic3d_Structure)& structure, const ZrGsScene& scene)
{
    if (!scene.edges.empty()) {
        // All edges share one segment array and one aspect, two vertices per edge.
        Handle(Graphic3d_ArrayOfSegments) edges = new Graphic3d_ArrayOfSegments(static_cast<int>(2 * scene.edges.size()));
        for (const auto& edge : scene.edges) {
            edges->AddVertex(kernelPoint(edge.first));
            edges->AddVertex(kernelPoint(edge.second));
        }
        Handle(Graphic3d_Group) group = structure->NewGroup();
        group->SetGroupPrimitivesAspect(new Graphic3d_AspectLine3d(grey(25), Aspect_TOL_SOLID, 1.5));
        group->AddPrimitiveArray(edges);
    }
    // Each curve gets its own group, since each has its own colour.
    for (const ZrGsPolyline& curve : scene.curves) {
        Handle(Graphic3d_ArrayOfPolylines) line = new Graphic3d_ArrayOfPolylines(static_cast<int>(curve.points.size()));
        for (const ZrGePoint3d& p : curve.points)
            line->AddVertex(kernelPoint(p));
        Handle(Graphic3d_Group) group = structure->NewGroup();
        group->SetGroupPrimitivesAspect(new Graphic3d_AspectLine3d(colourOf(curve.colour), Aspect_TOL_SOLID, 2.0));
        group->AddPrimitiveArray(line);
    }
    // One group per point, each with its own colour, drawn as a ball marker at scale 4.
    for (const auto& point : scene.points) {
        Handle(Graphic3d_ArrayOfPoints) marker = new Graphic3d_ArrayOfPoints(1);
        marker->AddVertex(kernelPoint(point.second));
        Handle(Graphic3d_Group) group = structure->NewGroup();
        group->SetGroupPrimitivesAspect(new Graphic3d_AspectMarker3d(Aspect_TOM_BALL, colourOf(point.first), 4.0));
        group->AddPrimitiveArray(marker);
    }
}

// Every point the picture draws, in turn.
template <typename Visit>
void forEachPoint(const ZrGsScene& scene, Visit visit)
{
    // Visits the same four kinds of geometry that addFaces and addLines draw.
    for (const auto& faces : scene.faces)
        for (const ZrGePoint3d& p : faces.second.points)
            visit(p);
    for (const auto& edge : scene.edges) {
        visit(edge.first);
        visit(edge.second);
    }
    for (const ZrGsPolyline& curve : scene.curves)
        for (const ZrGePoint3d& p : curve.points)
            visit(p);
    for (const auto& point : scene.points)
        visit(point.second);
}

// Centres and fills the picture with what it draws as seen in the view,
// not with the box around it in space, whose corners stick out past the
// model in an isometric view and push it off the centre.
void fitToSilhouette(V3d_View& view, const ZrGsScene& scene, double margin)
{
    double low[2] = {Precision::Infinite(), Precision::Infinite()};
    double high[2] = {-Precision::Infinite(), -Precision::Infinite()};
    forEachPoint(scene, [&](const ZrGePoint3d& p) {
        double at[2] = {0.0, 0.0};
        // Projects onto the view plane with the current camera, so a fit has to come first.
        view.Project(p.x, p.y, p.z, at[0], at[1]);
        for (int i = 0; i < 2; ++i) {
            low[i] = std::min(low[i], at[i]);
            high[i] = std::max(high[i], at[i]);
        }
    });
    const double size = std::max(high[0] - low[0], high[1] - low[1]);
    // Also covers a scene with no points, where high minus low stays negative infinite.
    if (!(size > 0.0))
        return; // a single point: the box fit stands
    // Example: a projected extent of 10 by 4 with margin 0.06 gives size 10 and reach 0.6 added on
    // every side.
    const double reach = margin * size;
    view.FitAll(low[0] - reach, low[1] - reach, high[0] + reach, high[1] + reach);
}

// Light from above, in front and a little to the right, so that the three
// sides of a box seen in the isometric view come out in three shades.
void light(const Handle(V3d_Viewer)& viewer)
{
    Handle(V3d_DirectionalLight) sun = new V3d_DirectionalLight(gp_Dir(-0.3, 0.6, -1.0), Quantity_NOC_WHITE);
    sun->SetIntensity(1.0f);
    Handle(V3d_AmbientLight) ambient = new V3d_AmbientLight(Quantity_NOC_WHITE);
    ambient->SetIntensity(1.0f);
    viewer->AddLight(sun);
    // Full-strength ambient plus the directional sun.
    viewer->AddLight(ambient);
    viewer->SetLightOn();
}

Nimb::ErrorStatus render(const ZrGsScene& scene, const std::string& path, const ZrGsPictureOptions& options,
                         std::string& error)
{
    Handle(Aspect_DisplayConnection) display = new Aspect_DisplayConnection();
    Handle(OpenGl_GraphicDriver) driver = new OpenGl_GraphicDriver(display, false);
    Handle(V3d_Viewer) viewer = new V3d_Viewer(driver);
    light(viewer);
    Handle(V3d_View) view = viewer->CreateView();
    Handle(Xw_Window) window = new Xw_Window(display, "nimb", 0, 0, options.width, options.height);
    // A virtual window draws nothing on screen, but still needs the X display that zrgsSavePicture
    // checks for.
    window->SetVirtual(true);
    view->SetWindow(window);
    view->SetBgGradientColors(colourOf({46, 52, 64}), colourOf({112, 122, 138}), Aspect_GradientFillMethod_Vertical);
    view->Camera()->SetProjectionType(Graphic3d_Camera::Projection_Orthographic);
    // Orthographic, looking from +X, -Y, +Z: the isometric view that the lighting is set for.
    view->SetProj(V3d_XposYnegZpos);

    Handle(Graphic3d_Structure) structure = new Graphic3d_Structure(viewer->StructureManager());
    for (const auto& faces : scene.faces)
        addFaces(structure, faces.first.first, faces.first.second, faces.second);
    addLines(structure, scene);
    // Displayed before fitting, since the fits measure what is displayed.
    structure->Display();
    // The box fit sets a camera that fitToSilhouette can project with; the silhouette fit then
    // refines it.
    view->FitAll(0.06, false);
    fitToSilhouette(*view, scene, 0.06);
    // Depth is fitted last, so the final camera clips nothing away.
    view->ZFitAll();

    Image_AlienPixMap image;
    // Read back at the requested size; a failure here is a rendering failure, not bad input.
    if (!view->ToPixMap(image, options.width, options.height)) {
        error = "the view could not be rendered";
        return Nimb::eGeneralModelingFailure;
    }
    if (!image.Save(TCollection_AsciiString(path.c_str()))) {
        error = "cannot write " + path;
        return Nimb::eInvalidInput;
    }
    return Nimb::eOk;
}

} // namespace

Nimb::ErrorStatus zrgsSavePicture(ZrDbDatabase* db, const std::string& path, const ZrGsPictureOptions& options,
                                  std::string& error)
{
    if (!db) {
        error = Nimb::errorStatusText(Nimb::eNullObjectPointer);
        return Nimb::eNullObjectPointer;
    }
    // Sides under 16 pixels are refused, and so is an area above 8192 squared (67,108,864).
    // Example: 10000 by 8000 is 80,000,000 and is refused. The product is taken in long.
    if (options.width < 16 || options.height < 16 || static_cast<long>(options.width) * options.height > kMaxPixels) {
        error = "a picture of " + std::to_string(options.width) + " x " + std::to_string(options.height) +
                " pixels cannot be made";
        return Nimb::eInvalidInput;
    }
    // Checked before any rendering starts, since the viewer cannot run without an X display.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        error = "no display to render on (DISPLAY is not set; run under xvfb-run)";
        return Nimb::eInvalidInput;
    }
    const ZrGsScene scene = zrgsBuildScene(db);
    // Nothing to draw is reported as bad input, not as a blank picture.
    if (scene.isEmpty()) {
        error = "model space shows nothing";
        return Nimb::eInvalidInput;
    }
    try {
        // Turns signals raised inside Open CASCADE into Standard_Failure, which the handler below
        // catches.
        OCC_CATCH_SIGNALS
        return render(scene, path, options, error);
    } catch (const Standard_Failure& failure) {
        error = std::string("rendering failed: ") + failure.GetMessageString();
        return Nimb::eGeneralModelingFailure;
    }
}
