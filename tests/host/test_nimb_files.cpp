// nimb as a user runs it: what it says of files that bring nothing, line by
// line, and its exit status. Runs the program itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Fixtures.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs nimb with args, as the user nobody when asNobody (tests run as root
// may not find out otherwise what an unreadable file does).
Outcome nimb(const std::vector<std::string>& args, bool asNobody = false)
{
    // Both pipes must exist before the fork; if either cannot be made, the default Outcome comes
    // back with status -1, which no expected status matches.
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return {};
    const pid_t child = fork();
    // In the child, stdout and stderr go to the write ends of the pipes. All four original
    // descriptors are then closed, so only descriptors 1 and 2 hold the write ends.
    if (child == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            close(fd);
        // The group is changed before the user, because once the process is no longer root it may
        // not change its group. A refusal is reported as exit status 125.
        if (asNobody && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
        std::vector<char*> argv;
        static const std::string program = QUOR_BIN_DIR "/nimb";
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // execv returns only when it fails; exit status 126 then tells that apart from any status
        // nimb itself gives.
        execv(program.c_str(), argv.data());
        _exit(126);
    }
    // The parent must drop its own write ends; otherwise a read would never see end-of-file after
    // the child exits, and the loop below would not end.
    close(outPipe[1]);
    close(errPipe[1]);
    Outcome outcome;
    // Both pipes are drained together. Reading one to its end first could stall a child that fills
    // the other pipe while no one reads it.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* texts[2] = {&outcome.out, &outcome.err};
    int open = 2;
    // The poll timeout of -1 waits without limit. The loop ends once both pipes have reached
    // end-of-file, or if poll fails.
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            // A closed side has fd -1, which poll ignores. POLLHUP is accepted as well, since a
            // pipe whose writer has gone may report only a hangup; the read then returns 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal is reported as 128 plus the signal number, as a shell does:
    // SIGKILL (9) gives 137.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

// SetUpTestSuite writes the files once, and every test in the suite shares them through the static
// members.
class NimbFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fixtures::Model model;
        model.addPart(fixtures::box(1, 2, 3), "Box");
        good = fixtures::tempPath("good.stp");
        model.writeStep(good);
        goodIges = fixtures::tempPath("good.igs");
        model.writeIges(goodIges);
        garbage = fixtures::writeText("garbage.stp", "not a STEP file");
        notes = fixtures::writeText("notes.txt", "text");
        // tempPath only names a path: missing.stp is never created, and folder.stp is made a
        // directory. The folder check therefore cannot rest on the .stp extension.
        missing = fixtures::tempPath("missing.stp");
        folder = fixtures::tempPath("folder.stp");
        mkdir(folder.c_str(), 0755);
        // A STEP file whose only product has no shape.
        fixtures::Model hollow;
        hollow.addAssembly("Nothing");
        empty = fixtures::tempPath("empty.stp");
        hollow.writeStep(empty);
    }

    static std::string good, goodIges, garbage, notes, missing, folder, empty;
    // This is the listing expected for the good file. It is the same whether that file is opened
    // or imported into an empty drawing.
    const std::string boxTree = "model space: 1 entity\n  Box2\n    Box  [3dsolid 1]\n";
};

std::string NimbFiles::good, NimbFiles::goodIges, NimbFiles::garbage, NimbFiles::notes, NimbFiles::missing,
    NimbFiles::folder, NimbFiles::empty;

// The three checks are separate, so a mismatch in one still reports the other two.
void expectOutcome(const Outcome& got, int status, const std::string& out, const std::string& err)
{
    EXPECT_EQ(got.status, status);
    EXPECT_EQ(got.out, out);
    EXPECT_EQ(got.err, err);
}

} // namespace

TEST_F(NimbFiles, OpenChecksTheFileFirst)
{
    // Each rejected file gives exit status 1 and nothing on stdout; only the good file prints the
    // tree.
    expectOutcome(nimb({"open", missing}), 1, "", "nimb: cannot open " + missing + ": no such file\n");
    expectOutcome(nimb({"open", folder}), 1, "", "nimb: cannot open " + folder + ": it is a folder\n");
    expectOutcome(nimb({"open", notes}), 1, "", "nimb: cannot open " + notes + ": no command handles .txt files\n");
    expectOutcome(nimb({"open", good}), 0, boxTree, "");
}

TEST_F(NimbFiles, AnOpenThatBringsNothingSaysSo)
{
    // A file that gets past the checks but yields nothing still prints the empty model space, then
    // fails with status 1.
    expectOutcome(nimb({"open", garbage}), 1, "model space: 0 entities\n",
                  "nimb: nothing imported from " + garbage + "\n");
    expectOutcome(nimb({"open", empty}), 1, "model space: 0 entities\n", "nimb: nothing imported from " + empty + "\n");
}

TEST_F(NimbFiles, ImportGoesOnWithTheOtherFiles)
{
    // The missing file comes first, yet the good one is still imported. The status is 1 because
    // one file failed.
    expectOutcome(nimb({"import", missing, good}), 1, boxTree, "nimb: cannot open " + missing + ": no such file\n");
    expectOutcome(nimb({"import", good, garbage, notes}), 1, boxTree,
                  "nimb: nothing imported from " + garbage + "\nnimb: cannot open " + notes +
                      ": no command handles .txt files\n");
    // Two files that both bring something give two entities, and the second box is listed under
    // other names.
    expectOutcome(nimb({"import", good, goodIges}), 0,
                  "model space: 2 entities\n  Box2\n    Box  [3dsolid 1]\n  Box4\n    Box3  [3dsolid 1]\n", "");
}

TEST_F(NimbFiles, RunFollowsTheSameRules)
{
    // run prints nothing on stdout even when it succeeds.
    expectOutcome(nimb({"run", "stpimport", missing}), 1, "", "nimb: cannot open " + missing + ": no such file\n");
    expectOutcome(nimb({"run", "igsimport", notes}), 1, "",
                  "nimb: cannot open " + notes + ": no command handles .txt files\n");
    expectOutcome(nimb({"run", "stpimport", garbage}), 1, "", "nimb: nothing imported from " + garbage + "\n");
    expectOutcome(nimb({"run", "stpimport", good}), 0, "", "");
}

TEST_F(NimbFiles, AFileTheUserMayNotReadIsNotOpened)
{
    const std::string locked = fixtures::tempPath("locked.stp");
    std::ifstream in(good, std::ios::binary);
    std::ofstream(locked, std::ios::binary) << in.rdbuf();
    // Mode 0 denies the owner too, so a test that does not run as root is refused as well.
    chmod(locked.c_str(), 0);
    // The test folder must let the other user reach the file.
    chmod(locked.substr(0, locked.rfind('/')).c_str(), 0755);
    // Root ignores permission bits, so only a root run switches nimb to the other user.
    const bool root = geteuid() == 0;
    expectOutcome(nimb({"open", locked}, root), 1, "", "nimb: cannot open " + locked + ": permission denied\n");
}

TEST_F(NimbFiles, ContentsSaysWhatTheKernelReads)
{
    // contents ends with status 0 even when some of its files cannot be read, and it reports them
    // on stdout.
    expectOutcome(nimb({"contents", good, garbage, empty, notes}), 0,
                  good + ": it holds 1 solid, 1 shell, 6 faces, 6 wires, 12 edges, 8 vertices\n" + garbage +
                      ": the kernel cannot read it\n" + empty + ": it holds no geometry: 1 empty compound\n" +
                      notes + ": it is not a STEP or IGES file\n",
                  "");
}

TEST_F(NimbFiles, TheCodePageIsASettingOfTheHost)
{
    const Outcome refused = nimb({"--codepage", "437", "commands"});
    // An unsupported code page is a usage error, status 2, and nimb runs no command.
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "nimb: --codepage needs one of 932, 936, 950, 1250 to 1258 and 65001, not '437' "
                           "(nimb --help shows the usage)\n");
    // A name in CP1251 bytes, as a Russian system writes it.
    fixtures::Model model;
    model.addPart(fixtures::box(1, 1, 1), "@@@@@@@1");
    const std::string path = fixtures::tempPath("russian.stp");
    model.writeStep(path);
    // The placeholder is written by the model writer and then replaced in the file, so the file
    // holds the raw single-byte name. The expected tree shows that name as nimb prints it after
    // reading under code page 1251.
    fixtures::replaceInFile(path, "@@@@@@@1", "\xD1\xE1\xEE\xF0\xEA\xE0" "1");
    expectOutcome(nimb({"--codepage", "1251", "open", path}), 0,
                  "model space: 1 entity\n  \xD0\xA1\xD0\xB1\xD0\xBE\xD1\x80\xD0\xBA\xD0\xB0" "1_2\n"
                  "    \xD0\xA1\xD0\xB1\xD0\xBE\xD1\x80\xD0\xBA\xD0\xB0" "1  [3dsolid 1]\n", "");
}

TEST_F(NimbFiles, DamagedFilesBringNothingAndSayWhy)
{
    const std::string swapped = fixtures::withLinesSwapped(goodIges, 2, 40, "swapped.igs");
    const std::string why = "its IGES layout is broken: line 3 is a G line inside the D section";
    expectOutcome(nimb({"open", swapped}), 1, "model space: 0 entities\n",
                  "nimb: nothing imported from " + swapped + ": " + why + "\n");
    const std::string nan = fixtures::withLineStartValue(good, "nan", "nan.stp");
    expectOutcome(nimb({"open", nan}), 1, "model space: 0 entities\n", "nimb: nothing imported from " + nan + "\n");
    // nimb's own reads stop where the plug-in's do, and say why.
    const Outcome contents = nimb({"contents", swapped, nan});
    EXPECT_EQ(contents.status, 0);
    const std::string saidOfNan = nan + ": the kernel cannot take it: #";
    EXPECT_EQ(contents.out.substr(0, contents.out.find('\n') + 1 + saidOfNan.size()),
              swapped + ": " + why + "\n" + saidOfNan);
    EXPECT_NE(contents.out.find(" (StepGeom_CartesianPoint) holds nan\n"), std::string::npos) << contents.out;
}

// Ctrl-C and --timeout, with a plug-in whose open lasts until the user's
// break (or for ever): one line and the status say how nimb ended.
TEST_F(NimbFiles, ACancelEndsNimbWithOneLine)
{
    // The files are empty; the stall plug-in picks its behaviour from each file's name.
    const std::string stall = QUOR_TEST_DIR "/stall.zrx";
    const std::string polite = fixtures::writeText("polite.stp", "");
    const std::string interrupt = fixtures::writeText("interrupt.stp", "");
    const std::string stubborn = fixtures::writeText("stubborn.stp", "");
    expectOutcome(nimb({"--plugin", stall, "--timeout", "0.2", "open", polite}), 124, "",
                  "nimb: cancelled after the time limit of 0.2 s: opening " + polite + "\n");
    expectOutcome(nimb({"--plugin", stall, "open", interrupt}), 130, "",
                  "nimb: cancelled by Ctrl-C: opening " + interrupt + "\n");
    // The import stops at the interrupted file: the good file after it is never imported, and
    // stdout stays empty.
    expectOutcome(nimb({"--plugin", stall, "import", interrupt, good}), 130, "",
                  "nimb: cancelled by Ctrl-C: importing " + interrupt + "\n");
    // An open that never looks at the break is given up after a grace period.
    expectOutcome(nimb({"--plugin", stall, "--timeout", "0.2", "open", stubborn}), 124, "",
                  "nimb: cancelled after the time limit of 0.2 s: opening " + stubborn +
                      " did not stop within 2 s; nimb ends\n");
    const Outcome refused = nimb({"--timeout", "0", "commands"});
    EXPECT_EQ(refused.status, 2);
    // A time limit of 0 is refused as a usage error before any command runs.
    EXPECT_EQ(refused.err, "nimb: --timeout needs a number of seconds above 0, not '0' (nimb --help shows the usage)\n");
}

#ifdef QUOR_CORPUS_DIR
// A corpus file of a Russian system: "Сборка1" of parts "Дет1" and "Дет2" in CP1251.
TEST(NimbCorpus, TheRussianAssemblyUnderItsCodePage)
{
    const std::string path = QUOR_CORPUS_DIR "/step/bug31670_russian.stp";
    if (access(path.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no " << path;
    const Outcome opened = nimb({"--codepage", "1251", "open", path});
    EXPECT_EQ(opened.status, 0);
    // The comparison covers everything before the second component line. If that line is missing,
    // find gives npos, and substr takes the whole output, so the mismatch shows everything.
    EXPECT_EQ(opened.out.substr(0, opened.out.find("    NAUO2")),
              "model space: 1 entity\n  \xD0\xA1\xD0\xB1\xD0\xBE\xD1\x80\xD0\xBA\xD0\xB0" "1\n    NAUO1\n"
              "      \xD0\x94\xD0\xB5\xD1\x82" "1_2\n        \xD0\x94\xD0\xB5\xD1\x82" "1  [3dsolid 1]\n");
}
#endif
