// The user's break (Ctrl-C or nimb's time limit, through the host's cancel
// watch) during the read, the transfer and the conversion: the import ends
// with the drawing as it was, nothing open and nothing left behind. Without
// the host's query the import runs as it always did.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <vector>

#include <zrbase/ZrHeap.h>
#include <zrcore/NimbCancelWatch.h>
#include <zrcore/NimbHost.h>
#include <zrdb/ZrDbDatabase.h>
#include <zrdb/ZrDbObjectPtr.h>
#include <zrdb/ZrDbSymbolTable.h>

#include "Fixtures.h"
#include "reading/UserBreak.h"

extern "C" int nimbOpenFile(const char* path, ZrDbDatabase** database, bool asDocument, void (*setRange)(int),
                            void (*onTick)());
extern "C" int nimbImportFile(const char* path, ZrDbDatabase** database);

namespace {

using Reason = NimbCancelWatch::Reason;

// Where the probe trips the break, and how.
ImportPhase tripPhase = ImportPhase::reading;
Reason tripHow = Reason::interrupt;
NimbCancelWatch* tripWatch = nullptr;
std::atomic<bool> tripped{false};
std::mutex seenLock;
std::vector<ImportPhase> seenAfterTrip;

void tripAtPhase(ImportPhase phase)
{
    if (tripped.load()) {
        const std::lock_guard<std::mutex> guard(seenLock);
        seenAfterTrip.push_back(phase);
        return;
    }
    if (phase != tripPhase || tripped.exchange(true))
        return;
    if (tripHow == Reason::interrupt)
        raise(SIGINT); // as the user's Ctrl-C, on whichever thread the import runs
    else
        tripWatch->expireNow();
}

// Four placed parts: four work items, so that conversion has work left
// after the break.
std::string fourParts(const std::string& name)
{
    fixtures::Model model;
    const TDF_Label assembly = model.addAssembly("Plates");
    const TDF_Label plate = model.addPart(fixtures::box(4, 2, 1), "Plate");
    for (int i = 0; i < 4; ++i)
        model.addComponent(assembly, plate, fixtures::translation(0, 0, 2 * i));
    const std::string path = fixtures::tempPath(name);
    model.write(path);
    return path;
}

// What the drawing holds, as a person would compare it.
struct DrawingState {
    std::vector<ZrDbObjectId> modelSpace;
    std::vector<ZrString> blocks;
    bool operator==(const DrawingState& other) const
    {
        return modelSpace == other.modelSpace && blocks == other.blocks;
    }
};

DrawingState stateOf(ZrDbDatabase* db)
{
    DrawingState state;
    state.modelSpace = ZrDbObjectPtr<ZrDbBlockTableRecord>(db->modelSpaceId(), ZrDb::kForRead)->entityIds();
    ZrDbBlockTable* table = nullptr;
    EXPECT_EQ(db->getSymbolTable(table, ZrDb::kForRead), Nimb::eOk);
    const ZrDbObjectPtr<ZrDbBlockTable> closeTable(table);
    for (ZrDbObjectId id : table->recordIds()) {
        ZrString name;
        ZrDbObjectPtr<ZrDbBlockTableRecord>(id, ZrDb::kForRead)->getName(name);
        state.blocks.push_back(name);
    }
    return state;
}

// Imports into the host's drawing and drops the reference the import hands back.
void importInto(NimbHost& host, const std::string& path)
{
    ZrDbDatabase* drawing = host.currentDatabase();
    const int references = drawing->referenceCount();
    ZrDbDatabase* target = drawing;
    EXPECT_EQ(nimbImportFile(path.c_str(), &target), 0);
    while (drawing->referenceCount() > references)
        releaseDb(drawing);
}

const char* phaseName(ImportPhase phase)
{
    switch (phase) {
    case ImportPhase::reading: return "reading";
    case ImportPhase::transferring: return "transferring";
    case ImportPhase::converting: return "converting";
    }
    return "?";
}

} // namespace

TEST(Cancel, ABreakInAnyPhaseLeavesTheDrawingAsItWas)
{
    for (const char* name : {"cancel.stp", "cancel.igs"}) {
        const std::string path = fourParts(name);
        for (const ImportPhase phase : {ImportPhase::reading, ImportPhase::transferring, ImportPhase::converting})
            for (const Reason how : {Reason::interrupt, Reason::timeout}) {
                SCOPED_TRACE(std::string(name) + " " + phaseName(phase) +
                             (how == Reason::interrupt ? " Ctrl-C" : " time limit"));
                NimbHostOptions options;
                options.threads = 2;
                NimbHost host(options);
                bool gaveUp = false;
                // No time limit of its own, and a grace the import never needs.
                NimbCancelWatch watch(std::chrono::milliseconds(0), std::chrono::minutes(10),
                                      [&gaveUp](Reason) { gaveUp = true; });
                importInto(host, path); // the drawing has something of its own
                const DrawingState before = stateOf(host.currentDatabase());
                const long liveBlocks = zrrxLiveBlockCount();

                tripPhase = phase;
                tripHow = how;
                tripWatch = &watch;
                tripped = false;
                seenAfterTrip.clear();
                setImportPhaseProbe(tripAtPhase);
                importInto(host, path);
                setImportPhaseProbe(nullptr);
                // An open while the break stands makes no drawing.
                ZrDbDatabase* opened = nullptr;
                EXPECT_EQ(nimbOpenFile(path.c_str(), &opened, true, nullptr, nullptr), -1);

                EXPECT_TRUE(tripped);
                EXPECT_EQ(watch.reason(), how);
                EXPECT_TRUE(stateOf(host.currentDatabase()) == before);
                EXPECT_TRUE(host.currentDatabase()->openObjects().empty());
                EXPECT_EQ(host.documents().size(), 1u);
                EXPECT_EQ(opened, nullptr);
                EXPECT_EQ(zrrxLiveBlockCount(), liveBlocks); // no entity, block or reader left behind
                // The break ends the phase it came in: no later phase begins, and
                // of the four items at most one per worker was converted.
                int converted = phase == ImportPhase::converting ? 1 : 0;
                for (const ImportPhase later : seenAfterTrip) {
                    EXPECT_EQ(later, ImportPhase::converting);
                    EXPECT_EQ(phase, ImportPhase::converting);
                    ++converted;
                }
                EXPECT_LE(converted, 2);
                EXPECT_FALSE(gaveUp);
            }
    }
}

TEST(Cancel, WithoutTheHostsQueryTheImportRunsAsBefore)
{
    NimbHostOptions options;
    options.userBreak = false;
    NimbHost host(options);
    const std::string path = fourParts("no-query.stp");
    NimbHost::raiseUserBreak();
    importInto(host, path);
    NimbHost::clearUserBreak();
    EXPECT_EQ(stateOf(host.currentDatabase()).modelSpace.size(), 1u);
}
