/*
 * Holds the simulator's single process-wide state and its bookkeeping: scripts run, modal faults,
 * plugin registrations and misuse reports, with the Host's own fields guarded by its mutex. host()
 * creates the instance on first use and registers the standard suites into it. reset() returns it
 * to a freshly started state but keeps the suite tables. makeInData builds the PF_InData for one
 * command, with utility callbacks, the basic suite and the abort callback that lead back into this
 * state.
 */
#include "testhost/host/host.h"

#include "testhost/host/handles.h"
#include "testhost/host/misuse.h"

#include <cstring>

namespace qvh {

Host &host()
{
    // The lambda runs once, because the language initialises a function-local static only once
    // even when threads call at the same time, so every caller sees one Host with its suites
    // already registered.
    static Host *instance = [] {
        Host *h = new Host;  /* lives as long as the process, like the host */
        registerStandardSuites(h->suites);
        return h;
    }();
    return *instance;
}

std::vector<std::string> Host::scripts() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Copies the deque under the lock, so the caller gets a snapshot that later recordScript calls
    // cannot change.
    return std::vector<std::string>(scripts_.begin(), scripts_.end());
}

std::size_t Host::scriptCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return scriptCount_;
}

void Host::recordScript(const std::string &script)
{
    std::lock_guard<std::mutex> lock(mutex);
    scripts_.push_back(script);
    // Keeps only the newest kRecordedScripts: the 257th script drops the oldest, so the size stays
    // 256, while scriptCount_ goes on to 257.
    if (scripts_.size() > kRecordedScripts)
        scripts_.pop_front();
    ++scriptCount_;
}

namespace {
thread_local std::size_t threadModalFaults = 0;
thread_local std::string threadLastModalFault;
}

void Host::recordModalFault(const std::string &what)
{
    // These counters belong to the calling thread, so they need no lock. reset clears only the
    // shared list below and leaves them as they are.
    ++threadModalFaults;
    threadLastModalFault = what;
    std::lock_guard<std::mutex> lock(mutex);
    modalFaults_.push_back(what);
}

std::vector<std::string> Host::modalFaults() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return modalFaults_;
}

std::size_t Host::modalFaultsOnThisThread()
{
    return threadModalFaults;
}

std::string Host::lastModalFaultOnThisThread()
{
    return threadLastModalFault;
}

AEGP_PluginID Host::registerPlugin(const std::string &name)
{
    std::lock_guard<std::mutex> lock(mutex);
    registered_.push_back(name);
    // The ID is the list's length after the push, so the first registration gets 1 and the second
    // gets 2. A repeated name is added again and gets a new ID.
    return static_cast<AEGP_PluginID>(registered_.size());
}

std::vector<std::string> Host::registeredNames() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return registered_;
}

void Host::reportMisuse(const std::string &what)
{
    qvh::reportMisuse(what);
}

std::vector<std::string> Host::misuse() const
{
    return misuseReports();
}

void Host::reset()
{
    // These services keep their own state, so they are reset before the lock is taken, and only
    // the Host's own fields change under it.
    faults.clear();
    suites.resetCounts();
    resetAbort();
    std::lock_guard<std::mutex> lock(mutex);
    // These are the same values as the member initialisers in the declaration.
    appPath = u"/opt/Tessmar Host/Support Files";
    applId = 0x46585443;
    scriptRunner = nullptr;
    allowScriptAccess = false;
    renderEngine = false;
    modalFaults_.clear();
    optionsButtonName.clear();
    undoGroups.clear();
    openUndoGroups = 0;
    scripts_.clear();
    scriptCount_ = 0;
    registered_.clear();
    clearMisuse();
}

namespace {

PF_UtilCallbacks makeUtilCallbacks()
{
    PF_UtilCallbacks utils;
    // Zeroing first leaves every callback not set below null.
    std::memset(&utils, 0, sizeof utils);
    utils.host_new_handle = hostNewHandle;
    utils.host_lock_handle = hostLockHandle;
    utils.host_unlock_handle = hostUnlockHandle;
    utils.host_dispose_handle = hostDisposeHandleCallback;
    utils.host_get_handle_size = hostGetHandleSize;
    utils.host_resize_handle = hostResizeHandle;
    utils.ansi.sprintf = ansiSuiteSprintf();
    utils.ansi.strcpy = ansiSuiteStrcpy();
    return utils;
}

} // namespace

PF_InData makeInData()
{
    // This is static because `in.utils` keeps its address after the function returns. It is built
    // once and shared by every PF_InData.
    static PF_UtilCallbacks utils = makeUtilCallbacks();
    PF_InData in;
    std::memset(&in, 0, sizeof in);
    in.utils = &utils;
    in.version.major = 13;
    in.version.minor = 28;
    // Read on each call, so a test that changes applId affects the commands that follow.
    in.appl_id = host().applId;
    in.quality = 1;
    in.time_scale = 24;
    in.time_step = 1;
    in.local_time_step = 1;
    in.pixel_aspect_ratio = {1, 1};
    in.downsample_x = {1, 1};
    in.downsample_y = {1, 1};
    in.pica_basicP = host().suites.basicSuite();
    in.inter.abort = abortCallback;
    return in;
}

} // namespace qvh
