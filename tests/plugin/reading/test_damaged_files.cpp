// Damaged files: a value no model holds, or an IGES file whose fixed layout
// is broken, ends the import before the kernel's transfer or parser gets to
// it; the import returns an empty drawing and leaves nothing behind. What
// real files do that the parser copes with still comes in.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <zrbase/ZrHeap.h>
#include <zrcore/NimbHost.h>
#include <zrdb/ZrDbDatabase.h>
#include <zrdb/ZrDbObjectPtr.h>
#include <zrdb/ZrDbSymbolTable.h>

#include "Fixtures.h"
#include "assembly/Blocks.h"
#include "assembly/ImportModel.h"
#include "reading/IgesLayout.h"

namespace {

// Read in binary so that CR LF line ends and the column layout reach the checks byte for byte.
std::string textOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A box placed twice in an assembly: one reference in model space.
std::string soundFile(const std::string& name)
{
    fixtures::Model model;
    const TDF_Label assembly = model.addAssembly("Parts");
    const TDF_Label box = model.addPart(fixtures::box(10, 20, 30), "Box");
    model.addComponent(assembly, box, fixtures::translation(0, 0, 0));
    model.addComponent(assembly, box, fixtures::translation(50, 0, 0));
    const std::string path = fixtures::tempPath(name);
    model.write(path);
    return path;
}

// The entities the import put in model space; -1 when it made no drawing.
long importedEntities(const std::string& path)
{
    NimbHost host;
    // Cleared first so each import starts with no used block names from the imports before it.
    usedBlockNames.clear();
    // Taken before the import so an empty result can be checked for block objects it made and left
    // alive.
    const long liveBlocks = zrrxLiveBlockCount();
    ZrDbDatabase* made = nullptr;
    // The extension picks the reader: '.igs' reads as IGES, any other ending, such as '.stp', as
    // STEP.
    const FileKind kind = path.substr(path.size() - 4) == ".igs" ? kIgesFile : kStepFile;
    // A damaged file still returns 0 here; whether it gave a drawing is read from made.
    EXPECT_EQ(importModel(ZrString(path.c_str(), ZrString::kUtf8), &made, nullptr, kind, false), 0);
    if (!made)
        return -1;
    long entities = 0;
    {
        // The drawing is released when this inner scope ends, before the live block count below is
        // compared with the one taken earlier.
        const ZrDbDatabasePtr drawing = ZrDbDatabasePtr::adopt(made);
        EXPECT_TRUE(drawing->openObjects().empty());
        entities = static_cast<long>(
            ZrDbObjectPtr<ZrDbBlockTableRecord>(drawing->modelSpaceId(), ZrDb::kForRead)->entityIds().size());
    }
    // Only an import that brought in no entities has its live block count compared.
    if (entities == 0) {
        EXPECT_EQ(zrrxLiveBlockCount(), liveBlocks); // nothing made was left behind
    }
    return entities;
}

} // namespace

TEST(DamagedFiles, EndTheImportWithNothingMade)
{
    const std::string step = soundFile("sound.stp");
    const std::string iges = soundFile("sound.igs");
    ASSERT_EQ(importedEntities(step), 1);
    ASSERT_EQ(importedEntities(iges), 1);
    const int middle = fixtures::middleParameterLine(iges);
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        // Values whose transfer loops for ever or faults.
        {"a nan coordinate", fixtures::withLineStartValue(step, "nan", "nan.stp")},
        {"a 1e308 coordinate", fixtures::withLineStartValue(step, "1e308", "huge.stp")},
        {"a coordinate just past any model", fixtures::withLineStartValue(step, "-1.0E101", "past.stp")},
        {"a 1e308 IGES coordinate", fixtures::withLineStartValue(iges, "1.0D308", "huge.igs")},
        // Layouts the kernel's IGES parser writes outside its buffers on, or
        // would misread.
        {"a G line swapped with a P line", fixtures::withLinesSwapped(iges, 2, middle, "global-swapped.igs")},
        {"two P lines swapped", fixtures::withLinesSwapped(iges, middle, middle + 1, "parameters-swapped.igs")},
        {"cut in an IGES entity", fixtures::cutInEntity(iges, "cut.igs")},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.what);
        // Each damaged file is expected to give an empty drawing, 0 entities, not -1 for no
        // drawing at all.
        EXPECT_EQ(importedEntities(damaged.path), 0);
    }
    // A STEP file cut in an entity: the kernel reads what is there, no more.
    EXPECT_LE(importedEntities(fixtures::cutInEntity(step, "cut.stp")), 1);
}

namespace {

using Lines = std::vector<std::string>;

// Splits on LF only, so a CR stays at the end of its line; 'a\nb' gives two lines, 'a\n' one, and
// an empty text none.
Lines linesOf(const std::string& text)
{
    Lines lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Adds end after every line, the last included; with an empty end the lines run on as back-to-back
// records.
std::string joined(const Lines& lines, const std::string& end = "\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// Column 73, index 72, holds the line's section letter; lines of 72 characters or fewer are passed
// over, and lines.size() comes back when no line has the letter.
std::size_t firstOf(const Lines& lines, char section)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > 72 && lines[i][72] == section)
            return i;
    return lines.size();
}

} // namespace

TEST(DamagedFiles, IgesLayoutsThatAreBrokenSayWhere)
{
    const std::string sound = textOf(soundFile("layout.igs"));
    const Lines lines = linesOf(sound);
    const std::size_t d = firstOf(lines, 'D'), p = firstOf(lines, 'P');
    // The sound file must pass with an empty problem text before each case breaks one thing in it.
    ASSERT_EQ(igesLayoutProblem(sound), "");
    // Each case edits its own copy of the sound lines and joins them with LF again.
    const auto changed = [&lines](auto change) {
        Lines copy = lines;
        change(copy);
        return joined(copy);
    };
    const struct {
        const char* what;
        std::string text;
        std::string problem;
    } cases[] = {
        {"a G line among the P lines", changed([&](Lines& l) { std::swap(l[1], l[p + 2]); }),
         "line 3 is a G line inside the P section"},
        {"two P lines swapped", changed([&](Lines& l) { std::swap(l[p + 2], l[p + 3]); }),
         "line " + std::to_string(p + 4) + " is numbered " + std::to_string(p + 3 - p) + " after P line " +
             std::to_string(p + 4 - p)},
        {"a P line repeated", changed([&](Lines& l) { l.insert(l.begin() + static_cast<long>(p) + 1, l[p + 1]); }),
         "line " + std::to_string(p + 3) + " is numbered 2 after P line 2"},
        {"a D line dropped", changed([&](Lines& l) { l.erase(l.begin() + static_cast<long>(d)); }),
         "lines, not a number of pairs"},
        {"two D lines swapped", changed([&](Lines& l) { std::swap(l[d + 1], l[d + 2]); }),
         "line " + std::to_string(d + 3) + " is numbered 2 after D line 3"},
        {"a parameter pointer past the P section", changed([&](Lines& l) { l[d].replace(8, 8, "    9999"); }),
         "points to parameter line 9999, outside the"},
        {"a P line pointing to no entry", changed([&](Lines& l) { l[p].replace(65, 7, "      2"); }),
         "line " + std::to_string(p + 1) + " is a P line that points to no directory entry"},
        {"no section letter", changed([&](Lines& l) { l[p][72] = 'X'; }), "has no section letter"},
        {"cut short", changed([&](Lines& l) { l.resize(p + 2); }), "the file ends before its T line"},
        {"empty", "", "the file is empty"},
    };
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.what);
        const std::string problem = igesLayoutProblem(broken.text);
        // Only a part of each message must match, so the rest of its wording may change.
        EXPECT_NE(problem.find(broken.problem), std::string::npos) << problem;
    }
}

TEST(DamagedFiles, IgesLayoutsRealFilesHaveStillComeIn)
{
    const std::string sound = textOf(soundFile("tolerated.igs"));
    const Lines lines = linesOf(sound);
    Lines numbersLeft = lines; // sequence numbers written from column 74 on, the line ending there
    for (std::string& line : numbersLeft)
        line = line.substr(0, 73) + std::to_string(std::stol(line.substr(73)));
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"CR LF line ends", joined(lines, "\r\n")},
        {"80-column records without line ends", joined(lines, "")},
        {"lines ending before column 80", joined(numbersLeft)},
        {"blank lines after the T line", sound + "   \n\n"},
    };
    for (const auto& variant : cases) {
        SCOPED_TRACE(variant.what);
        // Each variant must pass the layout check and still import the box as 1 entity.
        EXPECT_EQ(igesLayoutProblem(variant.text), "");
        EXPECT_EQ(importedEntities(fixtures::writeText("variant.igs", variant.text)), 1);
    }
    // Lower-case section letters pass the check; the parser reads no entity of them.
    Lines lower = lines;
    for (std::string& line : lower)
        line[72] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[72])));
    EXPECT_EQ(igesLayoutProblem(joined(lower)), "");
    EXPECT_EQ(importedEntities(fixtures::writeText("lower.igs", joined(lower))), 0);
}
