// Conversion of the work items on the host's thread pool or the calling thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <zrbase/ZrRxDictionary.h>
#include <zrbr/ZrModelerGeometry.h>
#include <zrcore/NimbHost.h>
#include <zrdb/ZrDbBody.h>

#include "Fixtures.h"
#include "support/TestReaders.h"

using fixtures::box;

namespace {

// A STEP file with count free boxes, or with edges only when edgesOnly.
std::string boxesFile(int count, bool edgesOnly = false)
{
    fixtures::Model model;
    // Unit boxes sit two units apart along x, so no two touch; each edge runs one unit along y at
    // x = i.
    for (int i = 0; i < count; ++i)
        model.addPart(edgesOnly ? fixtures::lineEdge(gp_Pnt(i, 0, 0), gp_Pnt(i, 1, 0)) : box(1, 1, 1, gp_Pnt(i * 2, 0, 0)),
                      "Item");
    // The count and the "e" suffix go into the name, so files of different sizes or kinds never
    // overwrite each other: boxesFile(3, true) writes items3e.step.
    const std::string path = fixtures::tempPath("items" + std::to_string(count) + (edgesOnly ? "e" : "") + ".step");
    model.writeStep(path);
    return path;
}

// threads defaults to 8 and is passed on even when withPool is false.
NimbHostOptions pool(bool withPool, int threads = 8)
{
    NimbHostOptions options;
    options.threadPool = withPool;
    options.threads = threads;
    return options;
}

// prepareWorkers always runs before runWorkers, the order every test here relies on.
void convert(RecordingStepReader& reader)
{
    reader.prepareWorkers();
    reader.runWorkers();
}

} // namespace

// With no pool, no workers are chosen and the calling thread converts the items from the last
// index down to 0.
TEST(Workers, WithoutAPoolItemsAreConvertedHereLastFirst)
{
    NimbHost host(pool(false));
    RecordingStepReader reader(boxesFile(4));
    ASSERT_EQ(reader.read(), 4u);
    convert(reader);
    EXPECT_EQ(reader.workerCountChosen(), 0u);
    EXPECT_EQ(reader.converted, (std::vector<std::size_t>{3, 2, 1, 0}));
    EXPECT_EQ(std::set<std::thread::id>(reader.threads.begin(), reader.threads.end()),
              std::set<std::thread::id>{std::this_thread::get_id()});
}

// A single item stays on the calling thread even with a pool, yet the chosen worker count is 1.
TEST(Workers, OneItemIsConvertedHereEvenWithAPool)
{
    NimbHost host(pool(true));
    RecordingStepReader reader(boxesFile(1));
    ASSERT_EQ(reader.read(), 1u);
    convert(reader);
    EXPECT_EQ(reader.workerCountChosen(), 1u);
    EXPECT_EQ(reader.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST(Workers, ThePoolConvertsEveryItemExactlyOnce)
{
    struct Case {
        int items;
        int threads;
        std::size_t workers;
    } cases[] = {{3, 8, 3}, {12, 4, 4}, {2, 2, 2}};
    for (const Case& c : cases) {
        NimbHost host(pool(true, c.threads));
        RecordingStepReader reader(boxesFile(c.items));
        ASSERT_EQ(reader.read(), static_cast<std::size_t>(c.items));
        convert(reader);
        EXPECT_EQ(reader.workerCountChosen(), c.workers);
        // Pool threads finish in any order, so the indices are sorted before they are compared
        // with 0..items-1, which shows that each index appears once.
        std::vector<std::size_t> sorted = reader.converted;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::size_t> expected(static_cast<std::size_t>(c.items));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(sorted, expected);
        // With a pool and more than one item, the calling thread converts none of them.
        EXPECT_EQ(std::count(reader.threads.begin(), reader.threads.end(), std::this_thread::get_id()), 0);
        for (const WorkItem& item : reader.allItems())
            EXPECT_EQ(item.entities.size(), 1u);
    }
}

// The flag is per item but judged over the whole model: three edge-only items are all true, while
// one solid beside an edge makes both false.
TEST(Workers, NoSurfacesFlagHoldsForTheWholeModel)
{
    NimbHost host(pool(true, 2));
    RecordingStepReader edges(boxesFile(3, true));
    ASSERT_EQ(edges.read(), 3u);
    convert(edges);
    EXPECT_EQ(edges.flags, std::vector<bool>(3, true));

    fixtures::Model mixed;
    mixed.addPart(fixtures::lineEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)), "Edge");
    mixed.addPart(box(1, 1, 1), "Solid");
    const std::string path = fixtures::tempPath("mixed.step");
    mixed.writeStep(path);
    RecordingStepReader reader(path);
    ASSERT_EQ(reader.read(), 2u);
    convert(reader);
    EXPECT_EQ(reader.flags, std::vector<bool>(2, false));
}

TEST(Workers, ARegistryEntryThatIsNoPoolEndsTheImport)
{
    NimbHost host(pool(false));
    // A plain dictionary under the pool service name is not a pool, so prepareWorkers throws
    // ZrError_NotThatKindOfClass.
    zrrxSysRegistry()->atPut(L"ZrRxThreadPoolService", new ZrRxDictionary);
    RecordingStepReader reader(boxesFile(2));
    ASSERT_EQ(reader.read(), 2u);
    EXPECT_THROW(reader.prepareWorkers(), ZrError_NotThatKindOfClass);
    // remove hands back the entry, and zrrxRelease frees it, so later tests find no such entry.
    zrrxRelease(zrrxSysRegistry()->remove(L"ZrRxThreadPoolService"));
}

namespace {

// A STEP file of one spline solid with many faces (a plate with holes whose
// surfaces are all splines, so that every coedge gets a parameter curve),
// and, with parts, that many more such solids beside it.
std::string holedPlatesFile(int parts)
{
    fixtures::Model model;
    TopoDS_Shape plate = box(40, 30, 4);
    // The 5 by 3 grid of radius-2 holes is centred at x = 5 to 35 and y = 6 to 24, all inside the
    // 40 by 30 plate. The cylinders run from z = -1 to 5, through the whole 4-thick plate, giving
    // 6 + 15 = 21 faces.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j)
            plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5 + 7.5 * i, 6 + 9 * j, -1),
                                                                          gp::DZ()),
                                                                    2.0, 6.0)
                                               .Shape())
                        .Shape();
    // The NURBS conversion turns the planes and cylinders into spline surfaces.
    const TopoDS_Shape spline = BRepBuilderAPI_NurbsConvert(plate).Shape();
    for (int p = 0; p < parts; ++p) {
        gp_Trsf placement;
        // Plates sit 50 apart along x, wider than their 40 width, so they stay separate solids.
        placement.SetTranslation(gp_Vec(50.0 * p, 0, 0));
        model.addPart(spline.Moved(placement), "Plate");
    }
    const std::string path = fixtures::tempPath("holed-plates" + std::to_string(parts) + ".step");
    model.writeStep(path);
    return path;
}

// What each item's bodies came out as: faces, validity and measures.
std::vector<std::string> bodiesOf(STEP_Reader& reader)
{
    std::vector<std::string> bodies;
    for (const WorkItem& item : reader.workItems())
        for (const auto& entity : item.entities) {
            const ZrDb3dSolid* solid = ZrDb3dSolid::cast(entity.get());
            const ZrModelerGeometry* body = solid ? solid->modelerGeometry() : nullptr;
            // An entity that is no solid, or has no geometry, still yields an entry, so the list
            // stays aligned with the entities.
            if (!body) {
                bodies.push_back("no body");
                continue;
            }
            std::ostringstream text;
            // Seventeen digits print doubles exactly, so any last-bit difference between thread
            // counts fails the comparison.
            text.precision(17);
            text << body->numFaces() << " faces, " << (body->isValid() ? "valid" : body->validityReport())
                 << ", volume " << body->volume() << ", area " << body->area();
            bodies.push_back(text.str());
        }
    return bodies;
}

std::vector<std::string> convertedBodies(const std::string& path, const NimbHostOptions& options)
{
    // The host and reader live only in this call, so the bodies are turned into text before they
    // are destroyed.
    NimbHost host(options);
    STEP_Reader reader(ZrString(path.c_str(), ZrString::kUtf8));
    EXPECT_GT(reader.read(), 0u);
    reader.prepareWorkers();
    reader.runWorkers();
    return bodiesOf(reader);
}

} // namespace

// The faces of a body are prepared on whichever threads are free, and the
// builder spreads its per-face work likewise: the bodies stay exactly as one
// thread makes them, for a lone solid (its faces shared with helper tasks)
// and for several (shared among the item workers).
TEST(Workers, BodiesAreTheSameOnAnyNumberOfThreads)
{
    for (const int parts : {1, 3}) {
        const std::string path = holedPlatesFile(parts);
        // The single-thread run is the reference that every pooled run must match string for
        // string.
        const std::vector<std::string> alone = convertedBodies(path, pool(false));
        ASSERT_EQ(alone.size(), static_cast<std::size_t>(parts));
        EXPECT_NE(alone.front().find("21 faces, valid"), std::string::npos) << alone.front();
        for (const int threads : {2, 4})
            EXPECT_EQ(convertedBodies(path, pool(true, threads)), alone) << parts << " parts, " << threads << " threads";
    }
}
