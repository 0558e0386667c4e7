/*
 * Ties an import to the host's user-break service, looked up once per UserBreak. requested and
 * check poll it; kernelRange gives kernel calls a range whose indicator polls it; enter hands
 * phases to one probe shared by the module.
 */
#include "UserBreak.h"

#include <atomic>

#include <Message_ProgressIndicator.hxx>

#include <zrbase/ZrRxDictionary.h>
#include <zrcore/ZrEdUserBreak.h>

namespace {

// Atomic, so that the probe can be set while workers call enter, without a lock.
std::atomic<ImportPhaseProbe> phaseProbe{nullptr};

// The kernel's progress indicator: shows nothing (the host has its own
// meter), tells the kernel of the user's break.
class BreakIndicator : public Message_ProgressIndicator {
public:
    explicit BreakIndicator(const ::UserBreak& userBreak) : m_break(userBreak) {}
    Standard_Boolean UserBreak() override { return m_break.requested(); }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

private:
    const ::UserBreak& m_break;
};

} // namespace

void setImportPhaseProbe(ImportPhaseProbe probe) { phaseProbe.store(probe); }

UserBreak::UserBreak()
    : m_service(ZrEdUserBreakService::cast(zrrxGetService(ZrEdUserBreakService::kServiceNumber)))
{
}

UserBreak::~UserBreak() = default;

bool UserBreak::requested() const { return m_service && m_service->userBreak(); }

void UserBreak::check() const
{
    if (requested())
        throw ImportCancelled();
}

void UserBreak::enter(ImportPhase phase) const
{
    if (const ImportPhaseProbe probe = phaseProbe.load())
        probe(phase);
}

Message_ProgressRange UserBreak::kernelRange()
{
    if (!m_service)
        return Message_ProgressRange();
    // Made on first use and kept, so that the indicator, which refers to *this, lives as long as
    // this object.
    if (m_indicator.IsNull())
        m_indicator = new BreakIndicator(*this);
    return m_indicator->Start();
}
