// A plug-in whose open takes as long as the user lets it, for nimb's cancel
// tests: what a cancel does is then up to the file's name, not to a clock.
//   *interrupt*  the user presses Ctrl-C at once (the module raises SIGINT)
//   *stubborn*   the open never looks at the user's break
//   otherwise    the open waits for the user's break and then gives up
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include <zrbase/ZrApiVersion.h>
#include <zrbase/ZrRxDictionary.h>
#include <zrcore/ZrEdUserBreak.h>

class ZrDbDatabase;

namespace {

constexpr useconds_t kPollMicroseconds = 10000;

bool userBreak()
{
    auto* service = ZrEdUserBreakService::cast(zrrxGetService(ZrEdUserBreakService::kServiceNumber));
    return service && service->userBreak();
}

int stall(const char* path)
{
    if (std::strstr(path, "interrupt"))
        raise(SIGINT);
    const bool stubborn = std::strstr(path, "stubborn") != nullptr;
    for (;;) {
        if (!stubborn && userBreak())
            return -1;
        usleep(kPollMicroseconds);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int zrrxEntryPoint(int, void*) { return 0; }
extern "C" __attribute__((visibility("default"))) int zrrxGetApiVersion() { return NIMB_API_VERSION; }

extern "C" __attribute__((visibility("default"))) int nimbOpenFile(const char* path, ZrDbDatabase**, bool,
                                                                   void (*)(int), void (*)())
{
    return stall(path);
}

extern "C" __attribute__((visibility("default"))) int nimbImportFile(const char* path, ZrDbDatabase**)
{
    stall(path);
    return 0;
}
