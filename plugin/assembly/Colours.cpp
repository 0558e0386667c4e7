#include "assembly/Colours.h"

#include <Quantity_Color.hxx>
#include <Quantity_ColorRGBA.hxx>
#include <Standard_ErrorHandler.hxx>
#include <TDF_ChildIDIterator.hxx>
#include <TNaming_NamedShape.hxx>
#include <TNaming_Tool.hxx>

#include <atomic>
#include <cmath>
#include <mutex>

ZrMutex colourLock;

namespace {

std::atomic<ColourQueryProbe> colourQueryProbe{nullptr};

bool isWhite(const Quantity_ColorRGBA& colour)
{
    const Quantity_Color white(1.0, 1.0, 1.0, Quantity_TOC_RGB);
    const double epsilon = Quantity_Color::Epsilon();
    return colour.GetRGB().SquareDistance(white) <= epsilon * epsilon &&
           std::fabs(colour.Alpha() - 1.0) <= epsilon;
}

ZrCmEntityColor hostColour(const Quantity_ColorRGBA& colour)
{
    ZrCmEntityColor result;
    if (isWhite(colour)) {
        result.setColorIndex(0);
        return result;
    }
    const Quantity_Color& rgb = colour.GetRGB();
    result.setRed(srgbComponent(rgb.Red()));
    result.setGreen(srgbComponent(rgb.Green()));
    result.setBlue(srgbComponent(rgb.Blue()));
    return result;
}

} // namespace

std::uint8_t srgbComponent(double linear)
{
    // The sRGB transfer function (IEC 61966-2-1).
    const double encoded = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(static_cast<int>(encoded * 255.0));
}

ComponentIndex::ComponentIndex(const Handle(XCAFDoc_ShapeTool)& shapeTool) : m_shapeTool(shapeTool)
{
    if (shapeTool.IsNull())
        return;
    // In the order the kernel's search scans them; the first label of a
    // shape is the one found.
    for (TDF_ChildIDIterator named(shapeTool->Label(), TNaming_NamedShape::GetID()); named.More(); named.Next()) {
        const TDF_Label label = named.Value()->Label();
        Handle(TNaming_NamedShape) attribute;
        if (!label.FindAttribute(TNaming_NamedShape::GetID(), attribute))
            continue;
        const TopoDS_Shape shape = TNaming_Tool::GetShape(attribute);
        if (!m_topLevel.IsBound(shape))
            m_topLevel.Bind(shape, label);
    }
    TDF_LabelSequence shapes;
    shapeTool->GetShapes(shapes);
    for (const TDF_Label& shape : shapes) {
        if (!XCAFDoc_ShapeTool::IsAssembly(shape))
            continue;
        TDF_LabelSequence components;
        XCAFDoc_ShapeTool::GetComponents(shape, components);
        for (const TDF_Label& component : components) {
            const TopoDS_Shape placed = XCAFDoc_ShapeTool::GetShape(component);
            if (!m_components.IsBound(placed))
                m_components.Bind(placed, component);
        }
    }
}

bool ComponentIndex::labelOf(const TopoDS_Shape& shape, TDF_Label& label) const
{
    if (m_shapeTool.IsNull())
        return false;
    // The kernel's search, step by step: a top-level instance, a component
    // of an assembly (looked up here, not scanned), a top-level shape
    // without its placement, then a sub-shape of a shape.
    if (!shape.Location().IsIdentity()) {
        if (findShape(shape, label, true))
            return true;
        if (const TDF_Label* component = m_components.Seek(shape)) {
            label = *component;
            return true;
        }
    }
    if (findShape(shape, label, false))
        return true;
    const TDF_Label main = m_shapeTool->FindMainShape(shape);
    if (main.IsNull())
        return false;
    label = m_shapeTool->AddSubShape(main, shape);
    return !label.IsNull();
}

// The shape tool's own FindShape with its scan of top-level labels looked
// up instead.
bool ComponentIndex::findShape(const TopoDS_Shape& shape, TDF_Label& label, bool withPlacement) const
{
    TopoDS_Shape sought = shape;
    if (!withPlacement)
        sought.Location(TopLoc_Location());
    const TDF_Label root = m_shapeTool->Label();
    if (!TNaming_Tool::HasLabel(root, sought))
        return false;
    int transactions = 0;
    label = TNaming_Tool::Label(root, sought, transactions);
    if (label.Father() == root)
        return true;
    if (const TDF_Label* topLevel = m_topLevel.Seek(sought)) {
        label = *topLevel;
        return true;
    }
    label = TDF_Label();
    return false;
}

ShapeColour& colourOf(ShapeColour& out, Handle(XCAFDoc_ColorTool) colourTool, const ShapeColour& parent,
                      const TopoDS_Shape& shape, XCAFDoc_ColorType type, const ComponentIndex* components)
{
    const ShapeColour inherited = parent;
    out = ShapeColour();
    {
        // A kernel fault turns into a kernel exception at the nearest
        // handler by a jump that skips destructors on its way: the handler
        // is here, inside the locked block, so that the exception leaves
        // this frame through the guard and the lock is released.
        const std::lock_guard<ZrMutex> guard(colourLock);
        OCC_CATCH_SIGNALS
        if (const ColourQueryProbe probe = colourQueryProbe.load(std::memory_order_relaxed))
            probe();
        Quantity_ColorRGBA found;
        TDF_Label label;
        const bool hasColour =
            !colourTool.IsNull() && (components ? components->labelOf(shape, label) &&
                                                      colourTool->GetColor(label, type, found)
                                                : colourTool->GetColor(shape, type, found));
        if (hasColour) {
            out.hasColour = true;
            out.colour = hostColour(found);
        } else if (inherited.hasColour) {
            out.hasColour = true;
            out.colour = inherited.colour;
        }
    }
    colourTool.Nullify();
    return out;
}

void setColourQueryProbe(ColourQueryProbe probe) { colourQueryProbe.store(probe); }
