// The least any importer pays for a file: the kernel's own read and transfer
// into an XCAF document, with names and colours, as the plug-in asks for
// them. Then the plug-in's walk of that document into its assembly tree and
// work items, timed on its own. Prints one line: the read's seconds, its
// processor seconds, the walk's seconds and the read's peak memory.
//
//   read_floor FILE
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <IGESCAFControl_Reader.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <OSD.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>

#include "reading/ControlReader.h"

namespace {

bool isIges(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "igs" || extension == "iges";
}

template <class Reader>
bool readAndTransfer(Reader& reader, const char* path, Handle(TDocStd_Document)& document)
{
    if (reader.ReadFile(path) != IFSelect_RetDone)
        return false;
    document = new TDocStd_Document("MDTV-XCAF");
    return reader.Transfer(document);
}

// The plug-in's walk of a document read already.
class DocumentWalk : public ControlReader {
public:
    explicit DocumentWalk(const Handle(TDocStd_Document)& transferred) : ControlReader(ZrString())
    {
        document = transferred;
    }
    std::size_t read() override
    {
        walkTransferredDocument();
        return countItems();
    }
};

double processCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_floor FILE\n");
        return 2;
    }
    Message::DefaultMessenger()->ChangePrinters().Clear();
    OSD::SetSignal(OSD_SignalMode_Set, false);
    const double cpuStart = processCpu();
    const auto start = std::chrono::steady_clock::now();
    bool done = false;
    Handle(TDocStd_Document) document;
    try {
        OCC_CATCH_SIGNALS
        if (isIges(argv[1])) {
            IGESCAFControl_Reader reader;
            done = readAndTransfer(reader, argv[1], document);
        } else {
            STEPCAFControl_Reader reader;
            reader.SetNameMode(true);
            reader.SetColorMode(true);
            done = readAndTransfer(reader, argv[1], document);
        }
    } catch (const Standard_Failure&) {
        done = false;
    }
    const double seconds = secondsSince(start);
    const double cpu = processCpu() - cpuStart;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double walk = 0.0;
    if (done) {
        const auto walkStart = std::chrono::steady_clock::now();
        try {
            OCC_CATCH_SIGNALS
            DocumentWalk(document).read();
        } catch (const Standard_Failure&) {
        }
        walk = secondsSince(walkStart);
    }
    std::printf("floor %s: read %.3f s, cpu %.3f s, walk %.3f s, peak %.1f MB%s\n", argv[1], seconds, cpu, walk,
                static_cast<double>(usage.ru_maxrss) / 1024.0, done ? "" : " (failed)");
    return done ? 0 : 1;
}
