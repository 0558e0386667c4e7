/*
 * Describes in one line what the kernel reads from a STEP or IGES file, for nimb's contents
 * action. describeFileContents picks a reader by the lowercased extension and checks an IGES
 * file's fixed layout before anything else. It then hands the reader to describeWith, which reads
 * the file, refuses a model that damagedModelValue flags, and transfers it into an XCAF document.
 * describeDocument counts the distinct sub-shapes of every free shape and reports either those
 * counts or why there is no geometry. A kernel failure raised anywhere in this becomes a sentence
 * naming the failure's type.
 */
#include "FileContents.h"
#include "reading/ExchangeHooks.h"
#include "reading/KernelScope.h"
#include "reading/IgesLayout.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include <IGESCAFControl_Reader.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <OSD.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Iterator.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

namespace {

// Keeps the dot, so "Part.STP" gives ".stp", and a path without a dot gives an empty string that
// matches no known extension. The dot searched is the last one in the whole path, so "dir.v2/file"
// gives ".v2/file".
std::string lowerExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Only exactly 1 takes the singular: counted(1, "solid", "solids") is "1 solid", and counted(0,
// ...) would be "0 solids".
std::string counted(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A compound with nothing in it at any depth.
bool isEmptyCompound(const TopoDS_Shape& shape)
{
    // Any shape other than a compound counts as content. A compound with no children is empty, and
    // the recursion makes a compound that holds only empty compounds empty too.
    if (shape.ShapeType() != TopAbs_COMPOUND)
        return false;
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
        if (!isEmptyCompound(it.Value()))
            return false;
    return true;
}

std::string describeDocument(const Handle(TDocStd_Document)& document)
{
    // Only free shapes are walked, that is top-level labels that no other label uses as a
    // component. MapShapes then descends through their compounds to reach the parts.
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    TDF_LabelSequence freeLabels;
    shapes->GetFreeShapes(freeLabels);
    if (freeLabels.IsEmpty())
        return "it holds no shape";
    // Each map holds a sub-shape once however many parents share it. Equality there includes
    // location, so a part placed twice counts twice.
    TopTools_IndexedMapOfShape solids, shells, faces, wires, edges, vertices;
    int hollowAssemblies = 0, emptyCompounds = 0, nullShapes = 0;
    for (const TDF_Label& label : freeLabels) {
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
        // A null shape cannot be explored, so it is only counted, for the no-geometry message.
        if (shape.IsNull()) {
            ++nullShapes;
            continue;
        }
        TopExp::MapShapes(shape, TopAbs_SOLID, solids);
        TopExp::MapShapes(shape, TopAbs_SHELL, shells);
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        TopExp::MapShapes(shape, TopAbs_WIRE, wires);
        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
        TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
        // Only a free shape with nothing in it at any depth is counted here. It counts as an
        // assembly without parts when its label is an assembly, otherwise as an empty compound;
        // both counts show only when there is no geometry at all.
        if (isEmptyCompound(shape))
            ++(XCAFDoc_ShapeTool::IsAssembly(label) ? hollowAssemblies : emptyCompounds);
    }
    // Example: one null label and two empty compounds give "it holds no geometry: 2 empty
    // compounds, 1 label without shape", always listed in the order assemblies, compounds, labels.
    if (solids.IsEmpty() && shells.IsEmpty() && faces.IsEmpty() && edges.IsEmpty() && vertices.IsEmpty()) {
        std::vector<std::string> what;
        if (hollowAssemblies)
            what.push_back(counted(hollowAssemblies, "assembly without parts", "assemblies without parts"));
        if (emptyCompounds)
            what.push_back(counted(emptyCompounds, "empty compound", "empty compounds"));
        if (nullShapes)
            what.push_back(counted(nullShapes, "label without shape", "labels without shape"));
        std::string text = "it holds no geometry";
        for (std::size_t i = 0; i < what.size(); ++i)
            text += (i ? ", " : ": ") + what[i];
        return text;
    }
    // TopExp::Vertices leaves an end null when the edge lacks that vertex; an edge counts here
    // when either end is missing.
    int edgesWithoutVertices = 0;
    for (int i = 1; i <= edges.Extent(); ++i) {
        TopoDS_Vertex first, last;
        TopExp::Vertices(TopoDS::Edge(edges(i)), first, last);
        if (first.IsNull() || last.IsNull())
            ++edgesWithoutVertices;
    }
    std::vector<std::string> what;
    const auto add = [&](int count, const char* one, const char* many) {
        if (count)
            what.push_back(counted(count, one, many));
    };
    add(solids.Extent(), "solid", "solids");
    add(shells.Extent(), "shell", "shells");
    add(faces.Extent(), "face", "faces");
    add(wires.Extent(), "wire", "wires");
    add(edges.Extent(), "edge", "edges");
    add(vertices.Extent(), "vertex", "vertices");
    std::string text = "it holds";
    for (std::size_t i = 0; i < what.size(); ++i)
        text += (i ? ", " : " ") + what[i];
    // When every edge lacks a vertex the text ends ", none with vertices" (", without vertices"
    // for a single edge). When only some do, their count follows in brackets, for example "it
    // holds 1 face, 1 wire, 4 edges, 3 vertices (1 edge without vertices)".
    if (edgesWithoutVertices == edges.Extent() && edgesWithoutVertices > 0)
        text += edgesWithoutVertices == 1 ? ", without vertices" : ", none with vertices";
    else if (edgesWithoutVertices > 0)
        text += " (" + counted(edgesWithoutVertices, "edge", "edges") + " without vertices)";
    return text;
}

template <class Reader>
std::string describeWith(Reader& reader, const std::string& path)
{
    // ReadFile only loads the file into the reader's model, and shapes are made only by Transfer,
    // so the damage check sits between the two.
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return "the kernel cannot read it";
    // Its transfer would loop or fault, as the plug-in knows (ExchangeHooks.h).
    const std::string damaged = damagedModelValue(reader);
    if (!damaged.empty())
        return "the kernel cannot take it: " + damaged;
    // "MDTV-XCAF" is the format of an XCAF document, the kind the CAF readers transfer names,
    // colours and assembly structure into.
    Handle(TDocStd_Document) document = new TDocStd_Document("MDTV-XCAF");
    // The read has succeeded by now, so a false Transfer is told apart from an unreadable file.
    if (!reader.Transfer(document))
        return "the kernel reads it but transfers nothing";
    return describeDocument(document);
}

} // namespace

std::string describeFileContents(const std::string& path)
{
    // Declared before the try so that it also outlives the catch handler.
    KernelScope quiet;
    try {
        // Faults raised inside this block through the kernel's signal handling arrive as
        // Standard_Failure and are caught below.
        OCC_CATCH_SIGNALS
        const std::string extension = lowerExtension(path);
        // Any other extension, or none, falls through to the last return without touching the
        // kernel.
        if (extension == ".step" || extension == ".stp" || extension == ".ste") {
            STEPCAFControl_Reader reader;
            reader.SetNameMode(true);
            reader.SetColorMode(true);
            return describeWith(reader, path);
        }
        if (extension == ".iges" || extension == ".igs") {
            // A broken layout stops the work here, before the kernel reads the file at all.
            const std::string broken = igesFileLayoutProblem(path);
            if (!broken.empty())
                return "its IGES layout is broken: " + broken;
            IGESCAFControl_Reader reader;
            return describeWith(reader, path);
        }
        return "it is not a STEP or IGES file";
    } catch (const Standard_Failure& failure) {
        // Only the failure's type name, such as Standard_OutOfRange, is reported; its message text
        // is not used.
        return std::string("the kernel fails on it: ") + failure.DynamicType()->Name();
    }
}
