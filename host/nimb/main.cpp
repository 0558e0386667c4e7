// nimb: the stand-in host application. Loads the plug-in, runs its commands
// and its open and import exports.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <zrbase/ZrCodePage.h>
#include <zrbase/ZrString.h>
#include <zrcore/NimbCancelWatch.h>
#include <zrcore/NimbFileChecks.h>
#include <zrcore/NimbHost.h>
#include <zrcore/ZrEdCommandStack.h>
#include <zrdb/ZrDbDatabase.h>
#include <zrdb/ZrDbDxfOut.h>
#include <zrgs/ZrGsPicture.h>

#include "DrawingReport.h"
#include "FileContents.h"
#include "ImportAudit.h"
#include "ImportTimings.h"
#include "reading/IgesLayout.h"

namespace {

// Printed on standard output for -h or --help, which reach main as a Failure with exit code 0.
const char* const kUsage =
    "usage: nimb [options] commands\n"
    "       nimb [options] run COMMAND [FILE]\n"
    "       nimb [options] open FILE [-o OUT] [--png PICTURE]\n"
    "       nimb [options] import FILE... [-o OUT] [--png PICTURE]\n"
    "       nimb [options] verify FILE...\n"
    "       nimb [options] contents FILE...\n"
    "options:\n"
    "  --plugin PATH         plug-in module to load (default: zrquor.zrx beside nimb)\n"
    "  --threads N           threads of the host's thread pool (default: one per core)\n"
    "  --no-pool             start the host without a thread pool\n"
    "  --host-provides NAME  the host implements command NAME itself (repeatable)\n"
    "  --codepage N          the system's ANSI code page for names in files (default: from the locale, else 1252)\n"
    "  --timeout SECONDS     cancel the work after that long, as Ctrl-C does, and end with status 124\n"
    "  -o OUT                save the drawing as DXF\n"
    "  --png PICTURE         save a shaded isometric picture of the drawing (needs a display: xvfb-run)\n"
    "  --tolerance FRACTION  verify: largest relative difference that passes (default 0.001)\n"
    "  --timings             open: print where the time went on standard error\n";

using OpenFileExport = int (*)(const char* path, ZrDbDatabase** database, bool asDocument, void (*setRange)(int),
                               void (*onTick)());
using ImportFileExport = int (*)(const char* path, ZrDbDatabase** database);

// Filled by parseArguments. Options may come anywhere among the words; the first other word is the
// action, and the rest are its operands.
struct Arguments {
    std::string plugin;
    std::string output;
    std::string picture;
    NimbHostOptions host;
    std::string action;
    std::vector<std::string> operands;
    AuditOptions audit;
    bool timings = false;
    std::chrono::milliseconds timeLimit{0}; // 0: none
};

// Thrown for a bad command line or a failed step; main prints it on one line.
struct Failure {
    std::string message;
    // 0 prints the usage and succeeds. 2 marks a command-line mistake, and main adds a pointer to
    // --help. Any other code, such as 1, 124 or 130, is returned as is.
    int exitCode;
};

// Ctrl-C and --timeout raise the host's user break (NimbCancelWatch.h);
// the plug-in then ends its import, leaving the drawing as it was, and nimb
// ends with one line and status 130 (Ctrl-C) or 124 (time limit). Work that
// has not stopped within the grace period is given up: nimb ends all the
// same, saving nothing.
constexpr std::chrono::milliseconds kCancelGrace{2000};
constexpr int kInterruptedStatus = 130;
constexpr int kTimedOutStatus = 124;

// Written by the main thread and read from the watch's thread in giveUp. The mutex guards only the
// activity text; the time limit is set once in run, before the watch is made.
class Cancelling {
public:
    // What nimb is doing, for the line of a cancel: "opening part.stp".
    void setActivity(const std::string& activity)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_activity = activity;
    }
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

    // With a 2500 ms limit and the activity "opening part.stp", the line is "cancelled after the
    // time limit of 2.5 s: opening part.stp". With givenUp, " did not stop within 2 s; nimb ends"
    // follows.
    std::string line(NimbCancelWatch::Reason reason, bool givenUp) const
    {
        std::ostringstream text;
        if (reason == NimbCancelWatch::Reason::interrupt)
            text << "cancelled by Ctrl-C";
        else
            text << "cancelled after the time limit of " << static_cast<double>(m_timeLimit.count()) / 1000.0
                 << " s";
        const std::lock_guard<std::mutex> guard(m_lock);
        if (!m_activity.empty())
            text << ": " << m_activity;
        if (givenUp)
            text << " did not stop within " << kCancelGrace.count() / 1000 << " s; nimb ends";
        return text.str();
    }
    static int status(NimbCancelWatch::Reason reason)
    {
        return reason == NimbCancelWatch::Reason::interrupt ? kInterruptedStatus : kTimedOutStatus;
    }

private:
    mutable std::mutex m_lock;
    std::string m_activity;
    std::chrono::milliseconds m_timeLimit{0};
};

Cancelling cancelling;

// Called on the watch's thread when the work did not stop: one line, and
// the process ends without saving anything.
void giveUp(NimbCancelWatch::Reason reason)
{
    // Below a progress bar, if one is shown.
    const std::string text =
        std::string(isatty(STDERR_FILENO) ? "\n" : "") + "nimb: " + cancelling.line(reason, true) + "\n";
    // write and _exit skip the iostream buffers, destructors and exit handlers, which can't be
    // relied on while the main thread is still working.
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    (void)written;
    _exit(Cancelling::status(reason));
}

// Set by run for as long as its watch lives, and cleared again on the way out; while it is null,
// stopWhenCancelled does nothing.
NimbCancelWatch* activeWatch = nullptr;

// Ends the action with the cancel's line once the user's break is raised.
void stopWhenCancelled()
{
    const NimbCancelWatch::Reason reason = activeWatch ? activeWatch->reason() : NimbCancelWatch::Reason::none;
    if (reason == NimbCancelWatch::Reason::none)
        return;
    // When settle fails, giveUp is already ending the process on the watch's thread, so this
    // thread sleeps instead of carrying on alongside it.
    if (!activeWatch->settle())
        for (;;)
            pause(); // the watch has given up and is ending the process
    // The throw unwinds through run to main, which prints the line and returns the status.
    throw Failure{cancelling.line(reason, false), Cancelling::status(reason)};
}

// A progress bar on standard error, fed by the open export's callbacks.
struct ProgressBar {
    // Static, because the export takes plain function pointers, which carry no state.
    static int range;
    static int ticks;
    static void setRange(int total)
    {
        range = total;
        ticks = 0;
        draw();
    }
    static void onTick()
    {
        ++ticks;
        draw();
    }
    static void draw()
    {
        constexpr int kWidth = 40;
        // Ticks past the range are clamped. With range 100 and 25 ticks the bar shows 10 of 40
        // marks and 25%, and a range of 0 draws an empty bar at 0%.
        const int done = range > 0 ? std::min(ticks, range) * kWidth / range : 0;
        std::cerr << "\r[" << std::string(static_cast<std::size_t>(done), '#')
                  << std::string(static_cast<std::size_t>(kWidth - done), ' ') << "] "
                  << (range > 0 ? std::min(ticks, range) * 100 / range : 0) << '%' << std::flush;
    }
    // 48 spaces cover the widest bar: a bracket, 40 cells, "] " and "100%" make 47 characters.
    static void finish() { std::cerr << "\r" << std::string(48, ' ') << "\r" << std::flush; }
};
int ProgressBar::range = 0;
int ProgressBar::ticks = 0;

// Operands and option values are taken as UTF-8 and widened for the host's wide-string calls;
// narrow turns them back for printing.
std::wstring wide(const std::string& text) { return ZrString(text.c_str(), ZrString::kUtf8).wide(); }
std::string narrow(const std::wstring& text) { return ZrString(text).utf8(); }

// The link's target is not terminated by readlink, so its length is used. For "/opt/nimb/bin/nimb"
// the folder is "/opt/nimb/bin", and a failed read gives ".".
std::string programFolder()
{
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return ".";
    std::string path(buffer, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/'));
}

int parseCount(const std::string& option, const char* text)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // An empty text, trailing characters or a value outside 1 to 1024 is refused, so "8x" and "0"
    // fail and "1024" passes.
    if (!*text || *end || value < 1 || value > 1024)
        throw Failure{option + " needs a whole number from 1 to 1024, not '" + text + "'", 2};
    return static_cast<int>(value);
}

unsigned int parseCodePage(const std::string& option, const char* text)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // The same end-pointer checks as parseCount; the number must also be a code page
    // zrIsKnownCodePage accepts.
    if (!*text || *end || !zrIsKnownCodePage(static_cast<unsigned int>(value)))
        throw Failure{option + " needs one of 932, 936, 950, 1250 to 1258 and 65001, not '" + text + "'", 2};
    return static_cast<unsigned int>(value);
}

// The host's checks of a file it hands to an import (NimbFileChecks.h).
void requireImportable(const std::string& file)
{
    // Throws with exit code 1, ending the whole action, unlike importFiles, which reports such
    // files and goes on.
    const std::string problem = nimbWhyNotImportable(file);
    if (!problem.empty())
        throw Failure{nimbCannotOpen(file, problem), 1};
}

// False, said on standard error, when the drawing's model space did not grow.
// An IGES file whose fixed layout is broken is refused by the plug-in,
// which shows no messages; nimb tells why from the same check.
bool importedSomething(ZrDbDatabase* drawing, std::size_t before, const std::string& file)
{
    // before is the model space's entity count from before the import; open passes 0 because its
    // drawing starts empty.
    if (nimbModelSpaceSize(drawing) > before)
        return true;
    std::cerr << "nimb: " << nimbNothingImported(file);
    // With no dot, rfind gives npos; min clamps it to the size, so substr gives an empty string
    // instead of throwing.
    std::string extension = file.substr(std::min(file.size(), file.rfind('.')));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".igs" || extension == ".iges") {
        const std::string broken = igesFileLayoutProblem(file);
        if (!broken.empty())
            std::cerr << ": its IGES layout is broken: " << broken;
    }
    // Ends the line begun with nimbNothingImported, whether or not a layout problem was added.
    std::cerr << '\n';
    return false;
}

std::chrono::milliseconds parseSeconds(const std::string& option, const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // The negated comparisons also refuse NaN.
    if (!*text || *end || !(value > 0.0) || !(value <= 1e6))
        throw Failure{option + " needs a number of seconds above 0, not '" + text + "'", 2};
    // Rounded to whole milliseconds with a floor of 1: "2.5" gives 2500 ms, and "0.0004" rounds to
    // 0 and becomes 1 ms.
    return std::chrono::milliseconds(std::max(1LL, std::llround(value * 1000.0)));
}

double parseFraction(const std::string& option, const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Both ends are open, so 0 and 1 are refused, and so is NaN.
    if (!*text || *end || !(value > 0.0) || !(value < 1.0))
        throw Failure{option + " needs a number between 0 and 1, not '" + text + "'", 2};
    return value;
}

Arguments parseArguments(int argc, char** argv)
{
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Steps i past the option's value, so the value is never read again as a word; "--plugin
        // -x" takes "-x" as the path.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                throw Failure{word + " needs a value", 2};
            return argv[++i];
        };
        if (word == "--plugin")
            args.plugin = value();
        else if (word == "--threads")
            args.host.threads = parseCount(word, value());
        else if (word == "--no-pool")
            args.host.threadPool = false;
        else if (word == "--host-provides")
            args.host.hostCommands.push_back(wide(value()));
        else if (word == "--codepage")
            args.host.codePage = parseCodePage(word, value());
        else if (word == "--timeout")
            args.timeLimit = parseSeconds(word, value());
        else if (word == "-o")
            args.output = value();
        else if (word == "--png")
            args.picture = value();
        else if (word == "--timings")
            args.timings = true;
        else if (word == "--tolerance")
            args.audit.tolerance = parseFraction(word, value());
        else if (word == "-h" || word == "--help")
            throw Failure{"", 0};
        else if (word.size() > 1 && word[0] == '-')
            throw Failure{"unknown option " + word, 2};
        else if (args.action.empty())
            args.action = word;
        else
            args.operands.push_back(word);
    }
    // Checked after the loop, so options may come before or after the action.
    if (args.action.empty())
        throw Failure{"no action given (commands, run, open, import)", 2};
    if (!args.output.empty() && args.action != "open" && args.action != "import")
        throw Failure{"-o goes with open or import", 2};
    if (!args.picture.empty() && args.action != "open" && args.action != "import")
        throw Failure{"--png goes with open or import", 2};
    // The default plug-in is looked up beside the nimb executable, not in the working folder.
    if (args.plugin.empty())
        args.plugin = programFolder() + "/zrquor.zrx";
    return args;
}

void listCommands(const NimbHost& host)
{
    // One tab-separated line per command: its group, global name and local name.
    for (const ZrEdCommand* command : host.commandStack()->commands())
        std::cout << narrow(command->group) << '\t' << narrow(command->globalName) << '\t'
                  << narrow(command->localName) << '\n';
}

bool runCommand(NimbHost& host, const Arguments& args)
{
    if (args.operands.empty() || args.operands.size() > 2)
        throw Failure{"run takes a command name and at most one file", 2};
    const std::string file = args.operands.size() == 2 ? args.operands[1] : std::string();
    if (!file.empty())
        requireImportable(file);
    const std::size_t before = nimbModelSpaceSize(host.currentDatabase());
    // Every file prompt the command makes gets the same file, or an empty answer when none was
    // given; the prompt's number is ignored.
    host.setFilePrompt([file](int) { return wide(file); });
    std::string error;
    cancelling.setActivity("running " + args.operands[0] + (file.empty() ? "" : " on " + file));
    const Nimb::ErrorStatus status = host.runCommand(wide(args.operands[0]), error);
    // Checked before the status, so a cancelled command reports the cancel rather than its own
    // error.
    stopWhenCancelled();
    if (status != Nimb::eOk)
        throw Failure{error, 1};
    // Without a file, the command's status alone decides success.
    return file.empty() || importedSomething(host.currentDatabase(), before, file);
}

template <class Export>
Export pluginExport(const NimbHost& host, const char* name)
{
    // A missing symbol gives null, and the cast keeps it null.
    auto function = reinterpret_cast<Export>(host.pluginSymbol(name));
    if (!function)
        throw Failure{std::string("the plug-in does not export ") + name, 1};
    return function;
}

bool openFile(NimbHost& host, const Arguments& args)
{
    if (args.operands.size() != 1)
        throw Failure{"open takes one file", 2};
    requireImportable(args.operands[0]);
    auto open = pluginExport<OpenFileExport>(host, "nimbOpenFile");
    // The bar is drawn only when standard error is a terminal.
    const bool showProgress = isatty(STDERR_FILENO);
    ImportTimings timings;
    // The timings' tick handler forwards to the bar when there is one, so one callback serves
    // both.
    ImportTimings::setNext(showProgress ? ProgressBar::onTick : nullptr);
    // Ticks are passed when either the bar or --timings needs them; the range callback only when
    // the bar is shown.
    const bool ticks = showProgress || args.timings;
    ZrDbDatabase* db = nullptr;
    cancelling.setActivity("opening " + args.operands[0]);
    timings.start();
    const int result = open(args.operands[0].c_str(), &db, true, showProgress ? ProgressBar::setRange : nullptr,
                            ticks ? ImportTimings::onTick : nullptr);
    timings.finish();
    // The bar is cleared before any other line reaches standard error.
    if (showProgress)
        ProgressBar::finish();
    // Checked before the result, so a cancelled open reports the cancel and prints no timings.
    stopWhenCancelled();
    // Timings are printed even when the open then fails.
    if (args.timings)
        timings.print(args.operands[0], std::cerr);
    if (result != 0 || !db)
        throw Failure{"cannot open " + args.operands[0], 1};
    // The document keeps its own reference; drop the one handed back.
    releaseDb(db);
    printBlockTree(host.currentDatabase(), std::cout);
    return importedSomething(host.currentDatabase(), 0, args.operands[0]);
}

// Opens each file as a new drawing and compares what came in with the file.
// True when every body of every file came in within the tolerance.
bool verifyFiles(NimbHost& host, const Arguments& args)
{
    if (args.operands.empty())
        throw Failure{"verify takes at least one file", 2};
    auto open = pluginExport<OpenFileExport>(host, "nimbOpenFile");
    bool allWithin = true;
    for (const std::string& file : args.operands) {
        ZrDbDatabase* db = nullptr;
        cancelling.setActivity("verifying " + file);
        // Opened without the document flag and without progress callbacks.
        const int result = open(file.c_str(), &db, false, nullptr, nullptr);
        stopWhenCancelled();
        if (result != 0 || !db) {
            std::cout << file << ": cannot open\n";
            allWithin = false;
            continue;
        }
        const ZrDbDatabasePtr drawing = ZrDbDatabasePtr::adopt(db);
        // A failed audit marks the run as failed, but the remaining files are still checked.
        if (auditImport(file, file, drawing.get(), args.audit, std::cout).failed())
            allWithin = false;
        // Checked again after the audit, which can take time of its own.
        stopWhenCancelled();
    }
    return allWithin;
}

// The files that cannot be imported are said on standard error; the others
// are still imported. False when any file brought nothing.
bool importFiles(NimbHost& host, const Arguments& args)
{
    if (args.operands.empty())
        throw Failure{"import takes at least one file", 2};
    auto import = pluginExport<ImportFileExport>(host, "nimbImportFile");
    ZrDbDatabase* drawing = host.currentDatabase();
    bool allImported = true;
    for (const std::string& file : args.operands) {
        // Reported here without throwing, so the other files are still imported.
        const std::string problem = nimbWhyNotImportable(file);
        if (!problem.empty()) {
            std::cerr << "nimb: " << nimbCannotOpen(file, problem) << '\n';
            allImported = false;
            continue;
        }
        const std::size_t entitiesBefore = nimbModelSpaceSize(drawing);
        // The reference count is noted before the import and brought back down to it afterwards,
        // however many references the export handed back.
        const int before = drawing->referenceCount();
        ZrDbDatabase* db = drawing;
        cancelling.setActivity("importing " + file);
        import(file.c_str(), &db);
        // The import hands back a reference to the drawing; the document keeps its own.
        while (drawing->referenceCount() > before)
            releaseDb(drawing);
        stopWhenCancelled();
        // importedSomething runs first, so an empty file is reported even after an earlier file
        // failed.
        allImported = importedSomething(drawing, entitiesBefore, file) && allImported;
    }
    // The tree is printed once, after every file has gone into the same drawing.
    printBlockTree(drawing, std::cout);
    return allImported;
}

// What the host's kernel reads from each file, one line each.
void listContents(const Arguments& args)
{
    if (args.operands.empty())
        throw Failure{"contents takes at least one file", 2};
    for (const std::string& file : args.operands) {
        cancelling.setActivity("reading " + file);
        // Reads the file with the host's own kernel only; the plug-in is not used. A cancel is
        // checked after each file.
        const std::string contents = describeFileContents(file);
        stopWhenCancelled();
        std::cout << file << ": " << contents << '\n';
    }
}

int run(int argc, char** argv)
{
    const Arguments args = parseArguments(argc, argv);
    cancelling.setTimeLimit(args.timeLimit);
    // The watch is declared before unwatch and host, so it is destroyed after both; activeWatch is
    // cleared before the watch itself goes away.
    NimbCancelWatch watch(args.timeLimit, kCancelGrace, giveUp);
    activeWatch = &watch;
    struct Unwatch {
        ~Unwatch() { activeWatch = nullptr; }
    } unwatch;
    NimbHost host(args.host);
    std::string error;
    if (host.loadPlugin(wide(args.plugin), error) != Nimb::eOk)
        throw Failure{"cannot load plug-in: " + error, 1};
    bool succeeded = true;
    if (args.action == "commands")
        listCommands(host);
    else if (args.action == "run")
        succeeded = runCommand(host, args);
    else if (args.action == "open")
        succeeded = openFile(host, args);
    else if (args.action == "import")
        succeeded = importFiles(host, args);
    else if (args.action == "verify")
        succeeded = verifyFiles(host, args);
    else if (args.action == "contents")
        listContents(args);
    else
        throw Failure{"unknown action " + args.action, 2};
    // Checked before saving, so a cancelled action saves nothing.
    stopWhenCancelled();
    cancelling.setActivity("saving " + args.output);
    // Saving happens even when the action reported failure; only a thrown Failure skips it.
    if (!args.output.empty() && zrdbSaveAsDxf(host.currentDatabase(), args.output, error) != Nimb::eOk)
        throw Failure{"cannot save " + args.output + ": " + error, 1};
    cancelling.setActivity("drawing " + args.picture);
    if (!args.picture.empty() &&
        zrgsSavePicture(host.currentDatabase(), args.picture, ZrGsPictureOptions(), error) != Nimb::eOk)
        throw Failure{"cannot make " + args.picture + ": " + error, 1};
    // A cancel during saving or drawing ends with its line rather than a success status.
    stopWhenCancelled();
    host.unloadPlugin();
    // 1 when any file brought nothing, any verification failed or the command failed.
    return succeeded ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Every Failure thrown in run, including the cancels from stopWhenCancelled, ends here; other
    // exceptions are not caught.
    try {
        return run(argc, argv);
    } catch (const Failure& failure) {
        // Exit code 0 comes only from -h or --help.
        if (failure.exitCode == 0) {
            std::cout << kUsage;
            return 0;
        }
        std::cerr << "nimb: " << failure.message << (failure.exitCode == 2 ? " (nimb --help shows the usage)" : "")
                  << '\n';
        return failure.exitCode;
    }
}
