/*
 * Runs the host application that a plug-in sees. The constructor puts the dynamic linker, the
 * command stack and, if asked, a thread pool into the system registry, registers the document,
 * modeler and user-break services, and opens the first drawing; the destructor takes them down
 * again in reverse order. Documents, system variables and the plug-in record stay in the host
 * object. Plug-in code reaches the host through the registered services, through
 * CQsSystem::instance() and zredGetVar, which all go through the single g_host pointer. Commands
 * and import actions raise bits of CMDACTIVE while they run, so that other code can see what is
 * active.
 */
#include "zrcore/NimbHost.h"

#include <unistd.h>

#include <atomic>
#include <iostream>
#include <stdexcept>

#include <zrbase/ZrCodePage.h>
#include <zrbase/ZrRxDictionary.h>
#include <zrbase/ZrRxDynamicLinker.h>
#include <zrbase/ZrRxThreadPoolService.h>
#include <zrbase/ZrString.h>
#include <zrdb/ZrDbBody.h>
#include <zrdb/ZrDbEntity.h>
#include <zrdb/ZrDbHostAppServices.h>
#include <zrdb/ZrDbSymbolTable.h>

#include "zrcore/CQsSystem.h"
#include "zrcore/NimbFileChecks.h"
#include "zrcore/ZrDocumentService.h"
#include "zrcore/ZrEdCommandStack.h"
#include "zrcore/ZrEdUserBreak.h"
#include "zrcore/zredvars.h"

ZRRX_DEFINE_MEMBERS(ZrDocumentService, ZrRxObject, nullptr)
ZRRX_DEFINE_MEMBERS(ZrEdUserBreakService, ZrRxObject, nullptr)

namespace {

// The one running host; set by the constructor, cleared by the destructor, read by
// CQsSystem::instance and zredGetVar.
NimbHost* g_host = nullptr;
// Process-wide, so it lasts beyond any one host; the constructor clears it when a new host starts.
std::atomic<bool> g_userBreak{false};
// Compilation fails unless the flag is lock-free, since a signal handler may only touch a
// lock-free atomic.
static_assert(std::atomic<bool>::is_always_lock_free, "the user break is raised in signal handlers");

class HostUserBreak : public ZrEdUserBreakService {
public:
    // A relaxed load is enough: the flag orders no other data, it is only polled.
    bool userBreak() override { return g_userBreak.load(std::memory_order_relaxed); }
};

// Registry keys for the host's objects; the destructor removes the same three keys.
const wchar_t* const kLinkerKey = L"DynamicLinker";
const wchar_t* const kCommandsKey = L"ACRX_REGISTERED_COMMANDS";
const wchar_t* const kPoolKey = L"ZrRxThreadPoolService";

// Room left around the drawing when a view is fitted to it.
constexpr double kViewMargin = 1.05;

using ImportFileExport = int (*)(const char* path, ZrDbDatabase** database);

// Tells the plug-in whether a typed name is one the host handles itself, by a case-insensitive
// scan of options().hostCommands.
class HostCommandNames : public CQsCommandNameService {
public:
    explicit HostCommandNames(const NimbHost& host) : m_host(host) {}
    bool isHostCommand(const wchar_t* name) const override
    {
        for (const std::wstring& own : m_host.options().hostCommands)
            if (ZrString(own).compareNoCase(name) == 0)
                return true;
        return false;
    }

private:
    const NimbHost& m_host;
};

// Passes the plug-in's import requests to NimbHost::runImportAction.
class HostImportActions : public CQsImportActionService {
public:
    explicit HostImportActions(NimbHost& host) : m_host(host) {}
    bool runAction(int actionCode) override { return m_host.runImportAction(actionCode); }

private:
    NimbHost& m_host;
};

class HostSystem : public CQsSystem {
public:
    explicit HostSystem(NimbHost& host) : m_names(host), m_actions(host) {}
    CQsCommandNameService* commandNameService() override { return &m_names; }
    CQsImportActionService* importActionService() override { return &m_actions; }

private:
    HostCommandNames m_names;
    HostImportActions m_actions;
};

class HostDocuments : public ZrDocumentManager {
public:
    explicit HostDocuments(NimbHost& host) : m_host(host) {}
    // Null database gives a null id; otherwise new entities go to model space.
    ZrDbObjectId receivingSpaceId(ZrDbDatabase* db) const override
    {
        return db ? db->modelSpaceId() : ZrDbObjectId();
    }
    Nimb::ErrorStatus openDatabaseAsDocument(ZrDbDatabase* db, const wchar_t* name, int mode, int flags,
                                             bool readOnly, int /*history*/) override
    {
        // A null name becomes empty. The history argument is ignored.
        return m_host.openDocument(db, name ? name : L"", mode, flags, readOnly);
    }

private:
    NimbHost& m_host;
};

class HostDocumentService : public ZrDocumentService {
public:
    explicit HostDocumentService(NimbHost& host) : m_documents(host) {}
    ZrDocumentManager* manager() override { return &m_documents; }

    // Fits the view to model space, looking straight down, keeping the
    // viewport's proportions.
    Nimb::ErrorStatus takeActiveViewport(ZrDbViewportTableRecord* viewport) override
    {
        if (!viewport)
            return Nimb::eNullObjectPointer;
        if (!viewport->isWriteEnabled())
            return Nimb::eNotOpenForWrite;
        ZrDbExtents extents;
        // An empty model space leaves the view as it is and still reports success.
        if (!zrdbModelSpaceExtents(viewport->database(), extents))
            return Nimb::eOk;
        const double aspect = viewport->width() / viewport->height();
        const double dx = extents.maxPoint().x - extents.minPoint().x;
        const double dy = extents.maxPoint().y - extents.minPoint().y;
        // Example: viewport 200 by 100 (aspect 2), model 10 wide and 8 tall: max(8, 10/2) = 8,
        // times 1.05 gives height 8.4 and width 16.8, centred on the model.
        double height = std::max(dy, dx / aspect) * kViewMargin;
        // Covers zero extents, such as a model of a single point, and NaN.
        if (!(height > 0.0))
            height = 1.0;
        return viewport->setView((extents.minPoint().x + extents.maxPoint().x) / 2,
                                 (extents.minPoint().y + extents.maxPoint().y) / 2, height * aspect, height);
    }

private:
    HostDocuments m_documents;
};

} // namespace

// Built before the running-host check in the constructor, and holds HostSystem, whose members keep
// a reference back to the host.
struct NimbHost::Services {
    explicit Services(NimbHost& host) : system(host) {}
    HostSystem system;
    ZrRxDynamicLinker* linker = nullptr;        // held by the registry
    ZrEdCommandStack* commands = nullptr;       // held by the registry
};

NimbHost::NimbHost(NimbHostOptions options) : m_options(std::move(options)), m_services(new Services(*this))
{
    // Only one host per process; a second constructor throws before touching the registry or
    // services.
    if (g_host)
        throw std::logic_error("a host is already running in this process");
    g_host = this;
    g_userBreak = false;

    ZrRxDictionary* registry = zrrxSysRegistry();
    m_services->linker = new ZrRxDynamicLinker;
    // Whatever atPut hands back is released; the registry keeps the new linker.
    zrrxRelease(registry->atPut(kLinkerKey, m_services->linker));
    m_services->commands = new ZrEdCommandStack;
    zrrxRelease(registry->atPut(kCommandsKey, m_services->commands));
    if (m_options.threadPool)
        zrrxRelease(registry->atPut(kPoolKey, new ZrRxThreadPoolService(m_options.threads)));
    zrrxRegisterService(ZrDocumentService::kServiceNumber, new HostDocumentService(*this));
    zrrxRegisterService(ZrDbModelerService::kServiceNumber, new ZrDbModelerService);
    if (m_options.userBreak)
        zrrxRegisterService(ZrEdUserBreakService::kServiceNumber, new HostUserBreak);

    zrSetAnsiCodePage(m_options.codePage);
    zrdbHostApplicationServices()->setMeasurementDefault(m_options.measurement);
    m_variables = {{L"CMDACTIVE", 0}, {L"MEASUREINIT", m_options.measurement}};

    // Creates the first drawing in the measurement the options ask for, and makes it current by
    // flag 0x01.
    ZrDbDatabasePtr drawing = zrdbHostApplicationServices()->createDatabase(true, m_options.measurement != 0);
    openDocument(drawing.get(), L"Drawing1.dwg", 0, 1, false);
}

NimbHost::~NimbHost()
{
    // Unloads the plug-in while the services it may use are still registered.
    if (m_plugin)
        unloadPlugin();
    m_documents.clear();
    // Registering null takes each service away.
    zrrxRegisterService(ZrDocumentService::kServiceNumber, nullptr);
    zrrxRegisterService(ZrDbModelerService::kServiceNumber, nullptr);
    zrrxRegisterService(ZrEdUserBreakService::kServiceNumber, nullptr);
    ZrRxDictionary* registry = zrrxSysRegistry();
    // Removes the registry entries in the reverse order of their creation.
    for (const wchar_t* key : {kPoolKey, kCommandsKey, kLinkerKey})
        zrrxRelease(registry->remove(key));
    // Code page 0 goes back to the one the locale implies.
    zrSetAnsiCodePage(0);
    g_host = nullptr;
}

NimbHost* NimbHost::current() { return g_host; }

void NimbHost::raiseUserBreak() { g_userBreak.store(true, std::memory_order_relaxed); }

bool NimbHost::userBreakRaised() { return g_userBreak.load(std::memory_order_relaxed); }

void NimbHost::clearUserBreak() { g_userBreak.store(false, std::memory_order_relaxed); }

void NimbHost::message(const std::string& text) const
{
    // Text goes to the sink if one is set; otherwise to standard error, prefixed with "nimb: ".
    if (m_messages)
        m_messages(text);
    else
        std::cerr << "nimb: " << text << '\n';
}

Nimb::ErrorStatus NimbHost::loadPlugin(const std::wstring& path, std::string& error)
{
    // Refuses a second plug-in while one is loaded; loadModule fills m_plugin on success.
    if (m_plugin) {
        error = "a plug-in is already loaded";
        return Nimb::eDuplicateKey;
    }
    return m_services->linker->loadModule(path, m_plugin, error);
}

Nimb::ErrorStatus NimbHost::unloadPlugin()
{
    if (!m_plugin)
        return Nimb::eModuleNotFound;
    Nimb::ErrorStatus status = m_services->linker->unloadModule(m_plugin);
    // Cleared even when unloading fails, so a later loadPlugin is not refused.
    m_plugin = nullptr;
    return status;
}

void* NimbHost::pluginSymbol(const char* name) const { return m_services->linker->moduleSymbol(m_plugin, name); }

ZrEdCommandStack* NimbHost::commandStack() const { return m_services->commands; }

Nimb::ErrorStatus NimbHost::runCommand(const std::wstring& name, std::string& error)
{
    const ZrEdCommand* command = m_services->commands->lookupCmd(name.c_str());
    if (!command) {
        error = "unknown command: " + ZrString(name).utf8();
        return Nimb::eKeyNotFound;
    }
    short active = 0;
    getVariable(L"CMDACTIVE", active);
    // Bit 0x01 marks a modal command that is running. Another modal command is refused then; a
    // transparent one is not.
    if ((command->flags & ZrEd::kModal) && (active & 0x01)) {
        error = "another command is active";
        return Nimb::eBusy;
    }
    // Modal commands set 0x01, transparent ones 0x02. The guard puts the old value back on every
    // return, including the failure returns. Example: CMDACTIVE 1 while a modal command runs
    // becomes 3 during a transparent one, then 1 again.
    NimbVariableBits running(*this, L"CMDACTIVE", (command->flags & ZrEd::kTransparent) ? 0x02 : 0x01);
    try {
        command->function();
    } catch (const std::exception& e) {
        error = "command " + ZrString(name).utf8() + " failed: " + e.what();
        return Nimb::eCommandFailed;
    } catch (...) {
        error = "command " + ZrString(name).utf8() + " failed";
        return Nimb::eCommandFailed;
    }
    return Nimb::eOk;
}

Nimb::ErrorStatus NimbHost::openDocument(ZrDbDatabase* db, const std::wstring& name, int mode, int flags,
                                         bool readOnly)
{
    if (!db)
        return Nimb::eNullObjectPointer;
    NimbDocument document{name, ZrDbDatabasePtr(db), flags, readOnly};
    // Mode 1 replaces the current document in place, new flags and read-only state included; with
    // no documents yet, it appends.
    if (mode == 1 && !m_documents.empty()) {
        m_documents[m_current] = std::move(document);
        return Nimb::eOk;
    }
    m_documents.push_back(std::move(document));
    // An appended document becomes current only with flag 0x01 or when it is the first one.
    // Example: after Drawing1 at index 0, opening with flags 0 appends at index 1 and leaves index
    // 0 current.
    if ((flags & 0x01) || m_documents.size() == 1)
        m_current = m_documents.size() - 1;
    return Nimb::eOk;
}

bool NimbHost::runImportAction(int actionCode)
{
    // Only the STEP and IGES actions are handled; any other code is reported and refused.
    if (actionCode != CQs::kImportStep && actionCode != CQs::kImportIges) {
        message("unknown action " + std::to_string(actionCode));
        return false;
    }
    const std::wstring path = m_filePrompt ? m_filePrompt(actionCode) : std::wstring();
    // An empty path is the user's cancel, so it returns false without a message.
    if (path.empty())
        return false;
    const std::string file = ZrString(path).utf8();
    const std::string problem = nimbWhyNotImportable(file);
    if (!problem.empty()) {
        message(nimbCannotOpen(file, problem));
        return false;
    }
    // Found by name among the plug-in's exports; no plug-in or no such export means no import.
    auto import = reinterpret_cast<ImportFileExport>(pluginSymbol("nimbImportFile"));
    if (!import) {
        message("no loaded plug-in imports files");
        return false;
    }
    // Bit 0x20 of CMDACTIVE is set while the import runs.
    NimbVariableBits busy(*this, L"CMDACTIVE", 0x20);
    ZrDbDatabase* drawing = currentDatabase();
    // The count before the call, so that the references the import adds can be dropped afterwards.
    const int referencesBefore = drawing->referenceCount();
    ZrDbDatabase* handedBack = drawing;
    import(ZrString(path).utf8().c_str(), &handedBack);
    // The import hands back a reference to the drawing it worked on; the
    // document keeps its own.
    if (handedBack == drawing) {
        // Example: count 1 before and 3 after the import means two releases, back to the
        // document's own reference.
        while (drawing->referenceCount() > referencesBefore)
            releaseDb(drawing);
    } else {
        // Another database is only reported; it is not released, and the action still counts as
        // run.
        message("the import handed back another database than the drawing");
    }
    return true;
}

bool NimbHost::getVariable(const std::wstring& name, short& value) const
{
    // Case-insensitive linear scan; false leaves value untouched.
    for (const auto& variable : m_variables)
        if (ZrString(variable.first).compareNoCase(name.c_str()) == 0) {
            value = variable.second;
            return true;
        }
    return false;
}

void NimbHost::setVariable(const std::wstring& name, short value)
{
    for (auto& variable : m_variables)
        if (ZrString(variable.first).compareNoCase(name.c_str()) == 0) {
            variable.second = value;
            return;
        }
    // An unknown name is appended, spelled as given.
    m_variables.emplace_back(name, value);
}

NimbVariableBits::NimbVariableBits(NimbHost& host, const wchar_t* name, short bits) : m_host(host), m_name(name)
{
    // An absent variable leaves m_previous at 0, so it is created with just bits and later set to
    // 0, not removed.
    m_host.getVariable(m_name, m_previous);
    m_host.setVariable(m_name, static_cast<short>(m_previous | bits));
}

// Puts back the saved value, not just clears the bits, so nested guards on one variable have to
// end in reverse order.
NimbVariableBits::~NimbVariableBits() { m_host.setVariable(m_name, m_previous); }

// Null when the options turn the system object off.
CQsSystem* NimbHost::systemObject() { return m_options.systemObject ? &m_services->system : nullptr; }

// Null when no host is running.
CQsSystem* CQsSystem::instance() { return g_host ? g_host->systemObject() : nullptr; }

// Answers only for the host's short variables, as one ZR_RTSHORT result.
int zredGetVar(const wchar_t* name, resbuf* result)
{
    short value = 0;
    // A null argument, no running host or an unknown name gives ZR_RTERROR and leaves result
    // unchanged.
    if (!result || !name || !g_host || !g_host->getVariable(name, value))
        return ZR_RTERROR;
    result->rbnext = nullptr;
    result->restype = ZR_RTSHORT;
    result->resval.rint = value;
    return ZR_RTNORM;
}
