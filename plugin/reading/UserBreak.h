#pragma once
// The user's break during an import. When the host offers its user-break
// query (ZrEdUserBreak.h), the import polls it: the kernel's progress
// indicator asks it during the read and the transfer, the conversion workers
// ask it before each item, and the reader asks it between the steps. A break
// ends the import with ImportCancelled on the host's thread, before anything
// reaches the drawing; everything the import made goes with the reader.
// Without the query nothing is polled and the import runs as it always did.
#include <exception>

#include <Message_ProgressRange.hxx>
#include <Standard_Handle.hxx>

class Message_ProgressIndicator;
class ZrEdUserBreakService;

struct ImportCancelled : std::exception {
    const char* what() const noexcept override { return "the user cancelled the import"; }
};

// The steps of an import, for the phase probe.
enum class ImportPhase { reading, transferring, converting };

// Called with each step as it begins; converting is called before each work
// item. For tests, which trip the break at a chosen step; null: none.
using ImportPhaseProbe = void (*)(ImportPhase phase);
void setImportPhaseProbe(ImportPhaseProbe probe);

class UserBreak {
public:
    UserBreak(); // finds the host's query, if any
    UserBreak(const UserBreak&) = delete;
    UserBreak& operator=(const UserBreak&) = delete;
    ~UserBreak();

    bool offered() const { return m_service != nullptr; }
    // Whether the user asked to stop; any thread.
    bool requested() const;
    // Throws ImportCancelled when the user asked to stop.
    void check() const;
    // Tells the phase probe that phase begins; any thread.
    void enter(ImportPhase phase) const;

    // A progress range for a kernel call that polls this break, as long as
    // this object lives; a plain range when the host offers no query.
    Message_ProgressRange kernelRange();

private:
    ZrEdUserBreakService* m_service = nullptr;
    Handle(Message_ProgressIndicator) m_indicator;
};
