// Shape colours from the XCAF document to host colours.
#include <gtest/gtest.h>

#include <STEPCAFControl_Reader.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include "Fixtures.h"
#include "assembly/Colours.h"

#include <vector>

namespace {

// Makes a present colour with the given RGB, used for both expected and parent colours.
ShapeColour rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    ShapeColour colour;
    colour.hasColour = true;
    colour.colour.setRGB(r, g, b);
    return colour;
}

// Makes the present colour that stands for white: index 0 in place of RGB components.
ShapeColour indexZero()
{
    ShapeColour colour;
    colour.hasColour = true;
    colour.colour.setColorIndex(0);
    return colour;
}

TEST(Colours, SrgbEncodingTruncates)
{
    // The expected values follow the sRGB curve scaled by 255 and truncated. Up to 0.0031308 the
    // curve is 12.92 × linear, so 0.002 gives 6.59 → 6 and 0.0031308 gives 10.3 → 10. Above that
    // it is 1.055 × linear^(1/2.4) − 0.055, so 0.5 gives 187.5 → 187 and 0.214 gives 127.49 → 127.
    struct Case {
        double linear;
        int encoded;
    } cases[] = {
        {1.0, 254}, // 1.055 - 0.055 lies just below 1
        {0.5, 187},
        {0.002, 6}, // the linear part of the curve
        {0.0031308, 10},
        {0.0, 0},
        {0.214, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(srgbComponent(c.linear), c.encoded) << c.linear;
}

// A box part whose faces carry surface colours: face 1 red, face 2 white,
// face 3 linear (0.5, 0.002, 0), face 4 none.
class ColouredBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The part is added first so that its label exists for AddSubShape.
        const TDF_Label part = model.addPart(box, "box");
        TopExp::MapShapes(box, TopAbs_FACE, faces);
        const Quantity_Color colours[] = {Quantity_Color(1, 0, 0, Quantity_TOC_RGB),
                                          Quantity_Color(1, 1, 1, Quantity_TOC_RGB),
                                          Quantity_Color(0.5, 0.002, 0, Quantity_TOC_RGB)};
        for (int i = 0; i < 3; ++i) {
            // Each coloured face is made a sub-shape of the part before it is coloured. faces(4)
            // to faces(6) get no colour.
            model.shapes->AddSubShape(part, faces(i + 1));
            model.setColour(faces(i + 1), colours[i], XCAFDoc_ColorSurf);
        }
    }

    fixtures::Model model;
    TopoDS_Shape box = fixtures::box(1, 2, 3);
    TopTools_IndexedMapOfShape faces;
};

TEST_F(ColouredBox, OwnColourOrTheParentsOrNone)
{
    // face indexes the box's face map. parent is the colour inherited from above,
    // default-constructed when there is none. An expected of {} means no colour.
    struct Case {
        const char* what;
        int face;
        XCAFDoc_ColorType type;
        ShapeColour parent;
        ShapeColour expected;
    } cases[] = {
        {"red", 1, XCAFDoc_ColorSurf, {}, rgb(254, 0, 0)},
        {"own colour before the parent's", 1, XCAFDoc_ColorSurf, rgb(0, 0, 9), rgb(254, 0, 0)},
        {"white is colour index 0", 2, XCAFDoc_ColorSurf, {}, indexZero()},
        {"components encoded one by one", 3, XCAFDoc_ColorSurf, {}, rgb(187, 6, 0)},
        {"inherited", 4, XCAFDoc_ColorSurf, rgb(1, 2, 3), rgb(1, 2, 3)},
        {"white parent passes index 0 on", 4, XCAFDoc_ColorSurf, indexZero(), indexZero()},
        {"nothing anywhere", 4, XCAFDoc_ColorSurf, {}, {}},
        {"other colour type", 1, XCAFDoc_ColorCurv, {}, {}},
    };
    for (const Case& c : cases) {
        // Starting from a present colour shows that colourOf overwrites out in every case,
        // clearing it when the result is no colour.
        ShapeColour out = rgb(7, 7, 7);
        colourOf(out, model.colours, c.parent, faces(c.face), c.type);
        EXPECT_EQ(out.hasColour, c.expected.hasColour) << c.what;
        // On failure the packed value is printed in hexadecimal.
        EXPECT_EQ(out.colour, c.expected.colour) << c.what << ": " << std::hex << out.colour.value();
    }
    // A default ShapeColour carries this fixed value, which the no-colour cases above compare
    // against.
    EXPECT_EQ(ShapeColour().colour.value(), 0xC2000000u);
}

TEST_F(ColouredBox, ReleasesTheToolAndMayWriteOverItsParent)
{
    // This is the tool's reference count before the calls. An equal count afterwards shows
    // colourOf keeps no handle to the tool.
    const auto references = model.colours->GetRefCount();
    ShapeColour colour = rgb(1, 2, 3);
    // out and parent are the same object. Face 4 has no colour of its own, so the inherited value
    // is written back unchanged, while face 1's own red replaces it.
    colourOf(colour, model.colours, colour, faces(4), XCAFDoc_ColorSurf);
    EXPECT_EQ(colour.colour, rgb(1, 2, 3).colour);
    colourOf(colour, model.colours, colour, faces(1), XCAFDoc_ColorSurf);
    EXPECT_EQ(colour.colour, rgb(254, 0, 0).colour);
    EXPECT_EQ(model.colours->GetRefCount(), references);

    // Without a colour tool only the parent counts.
    colourOf(colour, Handle(XCAFDoc_ColorTool)(), rgb(4, 5, 6), faces(1), XCAFDoc_ColorSurf);
    // Face 1 is red in the model, but with a null tool the result is the parent's (4, 5, 6).
    EXPECT_EQ(colour.colour, rgb(4, 5, 6).colour);
}

} // namespace

namespace {

Handle(TDocStd_Document) readStep(const std::string& path)
{
    STEPCAFControl_Reader reader;
    // Colour mode must be on for the reader to transfer colours into the document. Failures are
    // reported with EXPECT, so the test carries on with whatever the document holds.
    reader.SetColorMode(true);
    Handle(TDocStd_Document) document = new TDocStd_Document("MDTV-XCAF");
    EXPECT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone);
    EXPECT_TRUE(reader.Transfer(document));
    return document;
}

// Nested assemblies placing coloured parts several times, with colours on
// parts, on components, on faces of parts and on the assemblies.
fixtures::Model placedColouredParts()
{
    fixtures::Model model;
    const TDF_Label plate = model.addPart(fixtures::box(4, 3, 1), "Plate");
    const TDF_Label block = model.addPart(fixtures::box(1, 1, 2), "Block");
    // Colours sit at four levels: the Plate part, face 2 of the Block, the third Row component and
    // the Top assembly.
    model.setColour(plate, Quantity_Color(0.8, 0.1, 0.1, Quantity_TOC_RGB), XCAFDoc_ColorSurf);
    TopTools_IndexedMapOfShape blockFaces;
    TopExp::MapShapes(model.shapes->GetShape(block), TopAbs_FACE, blockFaces);
    model.setColour(blockFaces(2), Quantity_Color(0.1, 0.7, 0.2, Quantity_TOC_RGB), XCAFDoc_ColorSurf);
    const TDF_Label row = model.addAssembly("Row");
    for (int i = 0; i < 3; ++i) {
        // Row places Plate, Block and Plate at x = 0, 6 and 12. Only the last placement gets a
        // component colour.
        const TDF_Label placed = model.addComponent(row, i == 1 ? block : plate, fixtures::translation(6.0 * i, 0, 0));
        if (i == 2)
            model.setColour(placed, Quantity_Color(0.2, 0.2, 0.9, Quantity_TOC_RGB), XCAFDoc_ColorSurf);
    }
    const TDF_Label top = model.addAssembly("Top");
    // Top places two Rows at y = 0 and 5 and one Plate at z = 4, so the walk from Top reaches
    // seven placed parts.
    for (int j = 0; j < 2; ++j)
        model.addComponent(top, row, fixtures::translation(0, 5.0 * j, 0));
    model.addComponent(top, plate, fixtures::translation(0, 0, 4.0));
    model.setColour(top, Quantity_Color(0.5, 0.5, 0.5, Quantity_TOC_RGB), XCAFDoc_ColorGen);
    return model;
}

// Every shape the conversion asks about: each placed part as the walk
// places it, and its solids, shells and faces.
void placedShapes(const Handle(XCAFDoc_ShapeTool)& tool, const TDF_Label& label, const TopLoc_Location& above,
                  std::vector<TopoDS_Shape>& shapes)
{
    // A reference resolves to the shape it refers to. Its own location is composed after the one
    // from above.
    TDF_Label referred = label;
    TopLoc_Location location = above;
    if (XCAFDoc_ShapeTool::IsReference(label)) {
        XCAFDoc_ShapeTool::GetReferredShape(label, referred);
        location = above * XCAFDoc_ShapeTool::GetLocation(label);
    }
    // Assemblies add no shape of their own; only their components are walked, each with the
    // composed location.
    if (XCAFDoc_ShapeTool::IsAssembly(referred)) {
        TDF_LabelSequence components;
        XCAFDoc_ShapeTool::GetComponents(referred, components);
        for (const TDF_Label& component : components)
            placedShapes(tool, component, location, shapes);
        return;
    }
    // Moved applies the accumulated location, so the pushed part and the sub-shapes found in it
    // carry the placement the conversion sees.
    const TopoDS_Shape placed = XCAFDoc_ShapeTool::GetShape(referred).Moved(location);
    shapes.push_back(placed);
    for (const TopAbs_ShapeEnum kind : {TopAbs_SOLID, TopAbs_SHELL, TopAbs_FACE})
        for (TopExp_Explorer explorer(placed, kind); explorer.More(); explorer.Next())
            shapes.push_back(explorer.Current());
}

} // namespace

TEST(Colours, TheComponentIndexFindsTheLabelsTheKernelsSearchFinds)
{
    // The test runs once on the document built in memory and once on that document written to STEP
    // and read back.
    for (const bool readBack : {false, true}) {
        fixtures::Model written = placedColouredParts();
        Handle(XCAFDoc_ShapeTool) tool = written.shapes;
        Handle(XCAFDoc_ColorTool) colours = written.colours;
        Handle(TDocStd_Document) document = written.document;
        if (readBack) { // as the import has it: the kernel's transfer of the written file
            const std::string path = fixtures::tempPath("placed-colours.step");
            written.writeStep(path);
            document = readStep(path);
            tool = XCAFDoc_DocumentTool::ShapeTool(document->Main());
            colours = XCAFDoc_DocumentTool::ColorTool(document->Main());
        }
        std::vector<TopoDS_Shape> shapes;
        TDF_LabelSequence free;
        tool->GetFreeShapes(free);
        for (const TDF_Label& label : free)
            placedShapes(tool, label, TopLoc_Location(), shapes);
        // This ensures enough shapes are collected that the comparison covers the placed parts and
        // their sub-shapes.
        ASSERT_GT(shapes.size(), 50u);
        const ComponentIndex index(tool);
        int coloured = 0;
        for (const TopoDS_Shape& shape : shapes) {
            // Indexed first: the kernel's search may add the sub-shape label both then find.
            TDF_Label indexed, searched;
            const bool foundIndexed = index.labelOf(shape, indexed);
            const bool foundSearched = tool->Search(shape, searched);
            // The index must agree with the kernel's Search both on whether a label exists and on
            // which label it is.
            EXPECT_EQ(foundIndexed, foundSearched);
            EXPECT_TRUE(indexed.IsEqual(searched));
            // Each shape is asked for general and surface colours, once without the index and once
            // with it, and the two answers must match exactly.
            for (const XCAFDoc_ColorType type : {XCAFDoc_ColorGen, XCAFDoc_ColorSurf}) {
                ShapeColour plain, quick;
                colourOf(plain, colours, ShapeColour(), shape, type);
                colourOf(quick, colours, ShapeColour(), shape, type, &index);
                EXPECT_EQ(plain.hasColour, quick.hasColour);
                EXPECT_EQ(plain.colour.value(), quick.colour.value());
                coloured += plain.hasColour ? 1 : 0;
            }
        }
        // At least five coloured answers are required, so the equality checks above cannot pass on
        // shapes that are all uncoloured.
        EXPECT_GT(coloured, 4) << "readBack " << readBack;
    }
}
