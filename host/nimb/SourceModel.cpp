/*
 * Reads a STEP or IGES file with the kernel into a list of measured bodies. readSourceModel
 * transfers the file into an XCAF document, and collectBodies splits every free shape into bodies
 * the way an import makes them. For each body, measured fills in area, volume, centroid, size and
 * validity, and leaves a function that copies and meshes the original shape only when called. A
 * file that cannot be read, or a kernel failure, gives a model with a failure text and no bodies.
 */
#include "SourceModel.h"
#include "reading/ExchangeHooks.h"
#include "reading/KernelScope.h"
#include "reading/IgesLayout.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SweptSurface.hxx>
#include <IGESCAFControl_Reader.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <OSD.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <ShapeCustom.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <filesystem>
#include <cctype>

namespace {

// Passed as the relative error bound of the property integrations below.
constexpr double kRelativePrecision = 1e-7;

bool contains(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind) { return TopExp_Explorer(shape, kind).More(); }

// false bounds the shape from its geometry rather than from any triangulation. A void box, as from
// a shape without geometry, gives a size of 0.
double diagonalOf(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box, false);
    return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
}

// The kernel integrates swept and offset surfaces poorly (by several
// percent on extrusions of splines); their spline form is exact.
bool hasSweptFaces(const TopoDS_Shape& shape)
{
    // Trimmed surfaces are unwrapped as many levels as needed, so an extrusion trimmed to a
    // rectangle is still found. The first such face ends the search.
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(faces.Current()));
        while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
            surface = trimmed->BasisSurface();
        if (surface->IsKind(STANDARD_TYPE(Geom_SweptSurface)) || surface->IsKind(STANDARD_TYPE(Geom_OffsetSurface)))
            return true;
    }
    return false;
}

// Extrusions, revolutions and offsets are converted to splines, and planes stay as they are. On a
// failure or a null result the original is kept, so the body is still measured, with the poorer
// integration.
TopoDS_Shape integrable(const TopoDS_Shape& shape)
{
    if (!hasSweptFaces(shape))
        return shape;
    try {
        const TopoDS_Shape converted = ShapeCustom::ConvertToBSpline(shape, true, true, true);
        if (!converted.IsNull())
            return converted;
    } catch (const Standard_Failure&) {
    }
    return shape;
}

// The mesh goes on a copy, so no triangulation is added to the shape in the document. The
// deflection is kMeshChordShare of the size, with a floor of 1e-9 so that a zero-size shape still
// meshes. Nodes are moved by each face's location, and a reversed face gets two nodes swapped so
// its triangles keep the face's orientation.
MeshMeasure meshMeasureOf(const TopoDS_Shape& shape, double size, bool closed)
{
    MeshMeasure measure;
    const TopoDS_Shape copy = BRepBuilderAPI_Copy(shape).Shape();
    BRepMesh_IncrementalMesh(copy, std::max(size, 1e-9) * kMeshChordShare, false, kMeshAngle);
    for (TopExp_Explorer faces(copy, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull())
            continue;
        const gp_Trsf placement = location.Transformation();
        const auto point = [&](int node) {
            const gp_Pnt p = triangulation->Node(node).Transformed(placement);
            return ZrGePoint3d(p.X(), p.Y(), p.Z());
        };
        for (int i = 1; i <= triangulation->NbTriangles(); ++i) {
            int a = 0, b = 0, c = 0;
            triangulation->Triangle(i).Get(a, b, c);
            if (face.Orientation() == TopAbs_REVERSED)
                std::swap(b, c);
            measure.addTriangle(point(a), point(b), point(c));
        }
    }
    measure.finish(closed);
    return measure;
}

// Area, volume and centroid come from the spline-converted shape, while validity and the deferred
// mesh use the original as read. A closed body's centroid is the volume's and an open one's is the
// surface's. The lambda holds the original and size by value, so it can run after this returns.
SourceBody measured(const TopoDS_Shape& original, bool closed)
{
    const TopoDS_Shape shape = integrable(original);
    SourceBody body;
    body.closed = closed;
    GProp_GProps surface;
    BRepGProp::SurfaceProperties(shape, surface, kRelativePrecision);
    body.area = surface.Mass();
    gp_Pnt centre = surface.CentreOfMass();
    if (closed) {
        GProp_GProps volume;
        BRepGProp::VolumeProperties(shape, volume, kRelativePrecision);
        body.volume = volume.Mass();
        centre = volume.CentreOfMass();
    }
    body.centroid = ZrGePoint3d(centre.X(), centre.Y(), centre.Z());
    body.size = diagonalOf(shape);
    const double size = body.size;
    body.measureMesh = [original, size, closed] { return meshMeasureOf(original, size, closed); };
    try {
        body.valid = BRepCheck_Analyzer(original).IsValid();
    } catch (const Standard_Failure&) {
        body.valid = false;
    }
    return body;
}

// The bodies an import makes of a shape: one per solid; the shells outside
// solids as one body (a solid when they close); loose faces as one sheet.
void collectBodies(const TopoDS_Shape& shape, std::vector<SourceBody>& bodies)
{
    // A compound without any face at any depth gives no body, so compounds of only wires, edges or
    // vertices are dropped. Otherwise each child is handled on its own, and loose edges and
    // vertices among them fall to the default case.
    switch (shape.ShapeType()) {
    case TopAbs_COMPOUND:
        if (contains(shape, TopAbs_FACE))
            for (TopoDS_Iterator it(shape); it.More(); it.Next())
                collectBodies(it.Value(), bodies);
        return;
    // Each solid inside a solid or compsolid becomes its own closed body.
    case TopAbs_COMPSOLID:
    case TopAbs_SOLID:
        for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next())
            bodies.push_back(measured(solids.Current(), true));
        return;
    case TopAbs_SHELL:
        // A closed shell on its own is a solid, whichever way its faces turn.
        bodies.push_back(measured(shape, BRep_Tool::IsClosed(shape)));
        // A closed shell whose faces point inward measures a negative volume, so it is measured
        // again reversed; for example -8 becomes 8. Every shell gives its own body.
        if (bodies.back().closed && bodies.back().volume < 0.0)
            bodies.back() = measured(shape.Reversed(), true);
        return;
    // Only a face met directly under a compound reaches this case and becomes an open sheet; faces
    // inside shells and solids are measured with them.
    case TopAbs_FACE:
        bodies.push_back(measured(shape, false));
        return;
    default:
        return;
    }
}

std::string lowerExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Reads, checks and transfers in that order, and returns false at the first step that fails.
template <class Reader>
bool transferInto(Reader& reader, const std::string& path, Handle(TDocStd_Document)& document)
{
    // A full path, as the import gives the kernel, so that parts in files of
    // their own are found from the file's folder.
    std::error_code error;
    // absolute reports failure through error rather than throwing, and the path is then used as
    // given. For example "parts/a.stp" run from /work becomes "/work/parts/a.stp".
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    if (reader.ReadFile((error ? path : full.string()).c_str()) != IFSelect_RetDone)
        return false;
    if (!damagedModelValue(reader).empty()) // its transfer would loop or fault
        return false;
    // A new document for each call, so bodies never mix between files.
    document = new TDocStd_Document("MDTV-XCAF");
    return reader.Transfer(document);
}

} // namespace

SourceModel readSourceModel(const std::string& path)
{
    SourceModel model;
    // Declared outside the try so that it is still alive in the catch handler.
    KernelScope quiet;
    try {
        OCC_CATCH_SIGNALS
        Handle(TDocStd_Document) document;
        const std::string extension = lowerExtension(path);
        bool read = false;
        if (extension == ".step" || extension == ".stp" || extension == ".ste") {
            STEPCAFControl_Reader reader;
            read = transferInto(reader, path, document);
        } else if (extension == ".iges" || extension == ".igs") {
            IGESCAFControl_Reader reader;
            // A broken IGES layout gives the same failure text as an unreadable file, and && keeps
            // the reader from opening such a file.
            read = igesFileLayoutProblem(path).empty() && transferInto(reader, path, document);
        } else {
            model.failure = "not a STEP or IGES file";
            return model;
        }
        if (!read) {
            model.failure = "the kernel cannot read it";
            return model;
        }
        TDF_LabelSequence freeShapes;
        XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(freeShapes);
        // Kernel sequences count from 1, so the loop runs 1 to Length inclusive.
        for (int i = 1; i <= freeShapes.Length(); ++i)
            collectBodies(XCAFDoc_ShapeTool::GetShape(freeShapes.Value(i)), model.bodies);
    } catch (const Standard_Failure& failure) {
        model.failure = std::string("the kernel failed reading it: ") + failure.DynamicType()->Name();
        // Bodies collected before the failure are dropped, so a model never has both a failure
        // text and bodies.
        model.bodies.clear();
    }
    return model;
}
