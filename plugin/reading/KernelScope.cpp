#include "KernelScope.h"

#include <algorithm>
#include <unistd.h>

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <OSD.hxx>

KernelScope::KernelScope()
{
    fegetenv(&m_floatingPoint);
    for (int signal = 1; signal < kSignalCount; ++signal)
        m_savedValid[signal] = sigaction(signal, nullptr, &m_saved[signal]) == 0;
    // Floating-point traps stay off: the kernel relies on quiet NaN and infinity.
    OSD::SetSignal(OSD_SignalMode_Set, false);
    // Only faults go to the kernel: Ctrl-C and the other requests to stop
    // stay the host's, which turns them into its user break.
    for (const int request : {SIGINT, SIGQUIT, SIGHUP, SIGTERM})
        if (m_savedValid[request])
            sigaction(request, &m_saved[request], nullptr);
    // A memory fault from a kernel recursion that overflows the stack (a
    // damaged file whose references come back to themselves) can only be
    // handled on a stack of its own.
    const long least = sysconf(_SC_SIGSTKSZ);
    const std::size_t size = std::max<std::size_t>(kFaultStackSize, least > 0 ? static_cast<std::size_t>(least) : 0);
    m_faultStack.reset(new char[size]);
    stack_t faultStack{};
    faultStack.ss_sp = m_faultStack.get();
    faultStack.ss_size = size;
    m_savedStackValid = sigaltstack(&faultStack, &m_savedStack) == 0;
    for (const int fault : {SIGSEGV, SIGBUS}) {
        struct sigaction action;
        if (m_savedStackValid && sigaction(fault, nullptr, &action) == 0) {
            action.sa_flags |= SA_ONSTACK;
            sigaction(fault, &action, nullptr);
        }
    }
    Message_SequenceOfPrinters& printers = Message::DefaultMessenger()->ChangePrinters();
    m_printers = printers;
    printers.Clear();
}

KernelScope::~KernelScope()
{
    Message::DefaultMessenger()->ChangePrinters() = m_printers;
    for (int signal = 1; signal < kSignalCount; ++signal)
        if (m_savedValid[signal])
            sigaction(signal, &m_saved[signal], nullptr);
    if (m_savedStackValid)
        sigaltstack(&m_savedStack, nullptr);
    fesetenv(&m_floatingPoint);
}
