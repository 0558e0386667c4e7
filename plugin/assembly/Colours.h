#pragma once
// Colours of shapes, read from the XCAF document and turned into host colours.
#include <Standard_Handle.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_ColorType.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <NCollection_DataMap.hxx>
#include <TDF_Label.hxx>
#include <TopTools_ShapeMapHasher.hxx>

#include <zrbase/ZrMutex.h>
#include <zrdb/ZrCmColor.h>

#include <cstdint>

struct ShapeColour {
    bool hasColour = false;  // found for the shape, or inherited
    ZrCmEntityColor colour;  // red/green/blue black unless found
};

// Held around every colour query: the colour tool and its document are not
// safe to use from several workers at once. Released on every path out of
// the query, a kernel fault inside it included.
extern ZrMutex colourLock;

// The top-level shapes and the components of every assembly of a document,
// each with the first label the kernel's own search meets it at: the
// search for a shape's label scans them for every shape it is asked about,
// which costs time in proportion to the assembly's size. Made once the
// document is walked; only read while shapes are converted (the search
// adds sub-shape labels, which are neither).
class ComponentIndex {
public:
    explicit ComponentIndex(const Handle(XCAFDoc_ShapeTool)& shapeTool);
    // The label of a shape as the kernel's search finds it, and false
    // where it finds none. May add a sub-shape label, as the search does.
    bool labelOf(const TopoDS_Shape& shape, TDF_Label& label) const;

private:
    using ShapeLabels = NCollection_DataMap<TopoDS_Shape, TDF_Label, TopTools_ShapeMapHasher>;
    bool findShape(const TopoDS_Shape& shape, TDF_Label& label, bool withPlacement) const;

    Handle(XCAFDoc_ShapeTool) m_shapeTool;
    ShapeLabels m_topLevel;
    ShapeLabels m_components;
};

// The colour of shape for the given colour type, or, when it has none, the
// parent's (an empty parent record passes nothing on). A white colour
// becomes colour index 0; any other is stored as red, green and blue. The
// colour tool handle is released before returning. out may be the parent.
// With components (of the colour tool's document) the shape's label is
// found through them, with the same answer.
ShapeColour& colourOf(ShapeColour& out, Handle(XCAFDoc_ColorTool) colourTool, const ShapeColour& parent,
                      const TopoDS_Shape& shape, XCAFDoc_ColorType type, const ComponentIndex* components = nullptr);

// A test hook: called inside every colour query, on the thread that asks,
// while colourLock is held. Null (none) unless a test sets one.
using ColourQueryProbe = void (*)();
void setColourQueryProbe(ColourQueryProbe probe);

// A linear colour component (0 to 1) as an 8-bit sRGB value, truncated.
std::uint8_t srgbComponent(double linear);
