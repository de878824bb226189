/*
 * Runs scripts in one Duktape heap that the host reaches through a single process-wide
 * ScriptEngine. Every allocation passes through resizeBlock and freeBlock, which keep a size
 * header on each block so HeapWatch can refuse growth past kScriptHeapLimit. HeapWatch also
 * decides, through qvhScriptTimedOut, when a running script is stopped. RunWatch brackets the
 * outermost run, so nested runs started from natives share one start time and one verdict, and it
 * turns a failure into the user's words. Text enters the engine as UTF-8 turned into surrogate
 * pairs and comes back the other way. A recursive mutex serializes each entry point, and restart
 * rebuilds the heap and its prelude.
 */
#include "testhost/scripting/script_engine.h"

#include "embedded/kScriptFilesJs.h"
#include "embedded/kScriptUiJs.h"
#include "testhost/host/host.h"
#include "testhost/scripting/script_engine_internal.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace qvh {
namespace {

using Clock = std::chrono::steady_clock;

// A script that was already running when the host asked to stop is ended at
// once; one started after that (the plug-in's own short scripts that report
// the cancel) only when it runs this long.
constexpr auto kGraceAfterAbort = std::chrono::seconds(2);

// The heap's user data: the bytes it holds, and the run that the timeout
// check watches.
struct HeapWatch {
    // Bytes handed to the heap, block headers excluded. resizeBlock refuses any growth beyond the
    // limit, so this stays at or below kScriptHeapLimit.
    std::size_t used = 0;
    int depth = 0;               /* nested runs, from natives that run scripts */
    Clock::time_point start;     /* of the outermost run */
    // True when abortDue() already held as the outermost run began; such a run gets
    // kGraceAfterAbort before it is stopped.
    bool abortDueAtStart = false;
    bool stopped = false;        /* once true, true until the outermost run ends */
    bool refused = false;        /* an allocation past kScriptHeapLimit since the run began */

    // Polled while scripts run; with depth 0 it only repeats its last answer. A run that began
    // before the abort was due is stopped at the first poll after it. A run that began with the
    // abort already due is stopped only once 2 s have passed since start.
    bool timedOut()
    {
        if (!stopped && depth > 0 && abortDue())
            stopped = !abortDueAtStart || Clock::now() - start >= kGraceAfterAbort;
        return stopped;
    }
};

// Each block carries its size in front, so the heap's total is known.
struct alignas(std::max_align_t) BlockHeader {
    // The alignas pads the header to max_align_t, so the bytes after it, which Duktape receives,
    // keep the alignment that std::realloc gave.
    std::size_t size;
};

// Serves both allocation and reallocation. old is the pointer Duktape holds, one header past what
// realloc returned. Growth is checked against the room left: with 100 bytes left, growing a
// 50-byte block to 200 asks for 150 and is refused, while shrinking always passes. realloc of a
// null header allocates a new block.
void *resizeBlock(void *udata, void *old, duk_size_t size)
{
    auto &watch = *static_cast<HeapWatch *>(udata);
    BlockHeader *header = old ? static_cast<BlockHeader *>(old) - 1 : nullptr;
    std::size_t oldSize = header ? header->size : 0;
    // Comparing against limit minus used, rather than adding to used, cannot overflow, because
    // used never exceeds the limit.
    if (size > oldSize && size - oldSize > kScriptHeapLimit - watch.used) {
        watch.refused = true;
        return nullptr;  /* Duktape collects garbage and tries again, then throws */
    }
    // On failure realloc leaves the old block in place, and used is left unchanged.
    auto *block = static_cast<BlockHeader *>(std::realloc(header, sizeof(BlockHeader) + size));
    if (!block)
        return nullptr;
    watch.used = watch.used - oldSize + size;
    block->size = size;
    return block + 1;
}

void *allocateBlock(void *udata, duk_size_t size) { return resizeBlock(udata, nullptr, size); }

// The size in the header comes off used before the whole block, header included, is freed.
void freeBlock(void *udata, void *block)
{
    if (!block)
        return;
    BlockHeader *header = static_cast<BlockHeader *>(block) - 1;
    static_cast<HeapWatch *>(udata)->used -= header->size;
    std::free(header);
}

} // namespace

// Shared by all ScriptEngine calls. watch outlives each heap, since restart passes the same &watch
// to every new heap.
struct ScriptEngine::State {
    // Recursive, so a native called from a running script can enter the engine again on the same
    // thread; watch.depth counts those nested runs.
    std::recursive_mutex mutex;  /* one script at a time, from any thread */
    duk_context *ctx = nullptr;
    HeapWatch watch;
};

namespace {

// True when bytes i to i+2 exist and start with 0xED, with the second byte within [low, high].
// 0xA0–0xAF marks a high surrogate (U+D800–DBFF) and 0xB0–0xBF a low one (U+DC00–DFFF).
bool isSurrogate(const std::string &t, std::size_t i, unsigned char low, unsigned char high)
{
    return i + 2 < t.size() && static_cast<unsigned char>(t[i]) == 0xED &&
           static_cast<unsigned char>(t[i + 1]) >= low && static_cast<unsigned char>(t[i + 1]) <= high;
}

// Four-byte UTF-8 form, called only with code points from 0x10000 up, which need all four bytes.
void appendUtf8(std::string &out, uint32_t cp)
{
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// Three-byte form of one 16-bit surrogate unit: 0xED followed by two continuation bytes.
void appendSurrogate(std::string &out, uint32_t unit)
{
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
}

uint32_t byteAt(const std::string &t, std::size_t i) { return static_cast<unsigned char>(t[i]); }

// Surrogate pairs (six bytes) become four-byte UTF-8; everything else stays.
std::string cesuToUtf8(const std::string &t)
{
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // The bytes ED A0 BD ED B8 80 give high 0x3D and low 0x200, so 0x10000 + (0x3D << 10) +
        // 0x200 = U+1F600. A lone surrogate, or a pair in the wrong order, fails this test and is
        // copied byte by byte.
        if (isSurrogate(t, i, 0xA0, 0xAF) && isSurrogate(t, i + 3, 0xB0, 0xBF)) {
            uint32_t high = ((byteAt(t, i + 1) & 0x0F) << 6) | (byteAt(t, i + 2) & 0x3F);
            uint32_t low = ((byteAt(t, i + 4) & 0x0F) << 6) | (byteAt(t, i + 5) & 0x3F);
            appendUtf8(out, 0x10000 + (high << 10) + low);
            i += 5;
        } else {
            out += t[i];
        }
    }
    return out;
}

// Four-byte UTF-8 becomes a surrogate pair; everything else stays.
std::string utf8ToCesu(const std::string &t)
{
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // A lead byte of the form 11110xxx with three bytes after it starts a four-byte character.
        // A truncated one at the end is copied unchanged.
        if ((byteAt(t, i) & 0xF8) == 0xF0 && i + 3 < t.size()) {
            uint32_t cp = ((byteAt(t, i) & 0x07) << 18) | ((byteAt(t, i + 1) & 0x3F) << 12) |
                          ((byteAt(t, i + 2) & 0x3F) << 6) | (byteAt(t, i + 3) & 0x3F);
            // For U+1F600, subtracting 0x10000 leaves 0xF600. Its top ten bits, 0x3D, give D83D
            // and its low ten bits, 0x200, give DE00: the pair an ECMAScript string uses.
            appendSurrogate(out, 0xD800 + ((cp - 0x10000) >> 10));
            appendSurrogate(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            i += 3;
        } else {
            out += t[i];
        }
    }
    return out;
}

std::string topText(duk_context *ctx) { return takeText(ctx, -1); }

// Marks the outermost run of a script for the timeout check.
class RunWatch {
public:
    explicit RunWatch(HeapWatch &watch) : watch_(watch)
    {
        // Only the outermost run resets the watch; a nested one just deepens it and shares the
        // outer start and verdict.
        if (watch_.depth++ > 0)
            return;
        watch_.start = Clock::now();
        watch_.abortDueAtStart = abortDue();
        watch_.stopped = false;
        watch_.refused = false;
    }
    // stopped is cleared when the outermost run ends, while refused stays until the next outermost
    // run begins.
    ~RunWatch()
    {
        if (--watch_.depth == 0)
            watch_.stopped = false;
    }
    // Why a failed run failed, in the user's words, around the engine's own error.
    std::string explain(const std::string &error) const
    {
        // stopped is checked first, so a run that was both stopped and over its memory reports the
        // stop. A limit of 64 << 20 bytes would read as "64 MB".
        if (watch_.stopped)
            return "The script was stopped: the host asked to stop while it ran (" + error + ")";
        if (watch_.refused)
            return "The script needed more than the script engine's " + std::to_string(kScriptHeapLimit >> 20) +
                   " MB of memory (" + error + ")";
        return error;
    }

private:
    HeapWatch &watch_;
};

// Evaluates `source` and leaves its value (or its error) on the stack.
bool evalOnStack(duk_context *ctx, const std::string &source)
{
    // Duktape leaves exactly one value on the stack either way, the result or the error, and
    // callers must pop it.
    return duk_peval_lstring(ctx, source.data(), source.size()) == 0;
}

// The text is taken and popped before any throw, so a failed prelude step leaves the stack
// balanced.
void evalOrThrow(duk_context *ctx, const std::string &source)
{
    bool ok = evalOnStack(ctx, source);
    std::string text = topText(ctx);
    duk_pop(ctx);
    if (!ok)
        throw std::runtime_error("script engine: " + text);
}

// Needs the global $ that loadPrelude creates: it is fetched, given os, then popped.
void setOs(duk_context *ctx, const std::string &os)
{
    duk_get_global_string(ctx, "$");
    duk_push_lstring(ctx, os.data(), os.size());
    duk_put_prop_string(ctx, -2, "os");
    duk_pop(ctx);
}

duk_ret_t scriptAccessPref(duk_context *ctx)
{
    // Read from the host at each call, so a changed allowScriptAccess shows without a restart.
    duk_push_int(ctx, host().allowScriptAccess ? 1 : 0);
    return 1;
}

duk_ret_t renderEngine(duk_context *ctx)
{
    duk_push_boolean(ctx, host().renderEngine ? 1 : 0);
    return 1;
}

duk_ret_t modalFault(duk_context *ctx)
{
    // Argument 0 becomes text even if its toString throws. Returning 0 gives the script undefined.
    host().recordModalFault(duk_safe_to_string(ctx, 0));
    return 0;
}

// Expects the target object on top of the stack. The function is pushed above it and stored into
// it, which leaves the object on top again. arguments fixes how many arguments the native sees.
void putFunction(duk_context *ctx, duk_c_function function, duk_idx_t arguments, const char *name)
{
    duk_push_c_function(ctx, function, arguments);
    duk_put_prop_string(ctx, -2, name);
}

// app.version, app.isRenderEngine and app.preferences.getPrefAsLong with the
// one preference scripts ask for, read from the host's state; an unknown one
// throws.
void loadApp(duk_context *ctx, const ScriptEngineOptions &options)
{
    duk_get_global_string(ctx, "__qvh");
    putFunction(ctx, scriptAccessPref, 0, "scriptAccessPref");
    putFunction(ctx, renderEngine, 0, "renderEngine");
    putFunction(ctx, modalFault, 1, "modalFault");
    duk_pop(ctx);
    // The section follows the version's leading number: "11.0" gives the first name and "12.0" or
    // later the v2 one. std::stod throws on a version with no leading number.
    std::string section = std::stod(options.appVersion) < 12 ? "Main Pref Section" : "Main Pref Section v2";
    // isRenderEngine is a getter, so each read asks the host afresh. Any preference other than
    // this one key throws inside the script.
    evalOrThrow(ctx, "var app = {version: '" + options.appVersion + "',"
                     " get isRenderEngine() { return __qvh.renderEngine(); }, preferences: {"
                     " getPrefAsLong: function (section, key) {"
                     "  if (section === '" + section + "' && key === 'Pref_SCRIPTING_FILE_NETWORK_SECURITY')"
                     "   return __qvh.scriptAccessPref();"
                     "  throw new Error('No such preference: ' + section + ', ' + key); }}};");
}

// The ScriptUI and file stand-ins, then what the options take away.
void loadPrelude(duk_context *ctx, const ScriptEngineOptions &options)
{
    // These globals come first because setOs needs $ and loadApp adds its natives to __qvh.
    evalOrThrow(ctx, "var __qvh = {}; var $ = {os: '', writeln: function (t) {}};");
    registerFileNatives(ctx);
    evalOrThrow(ctx, kScriptUiJs);
    evalOrThrow(ctx, kScriptFilesJs);
    setOs(ctx, options.os);
    loadApp(ctx, options);
    // With legacy set, scripts find neither a JSON object nor Array.prototype.indexOf.
    if (options.legacy)
        evalOrThrow(ctx, "delete this.JSON; delete Array.prototype.indexOf;");
}

} // namespace

void pushText(duk_context *ctx, const std::string &utf8)
{
    // Characters above U+FFFF go in as surrogate pairs, so scripts see two code units, as
    // ECMAScript strings hold them.
    std::string text = utf8ToCesu(utf8);
    duk_push_lstring(ctx, text.data(), text.size());
}

// Uses a safe conversion, so a value whose toString throws still gives text.
std::string takeText(duk_context *ctx, duk_idx_t idx)
{
    duk_size_t size = 0;
    // duk_safe_to_lstring replaces the value at idx with its string in place. The result is then
    // turned back into four-byte UTF-8.
    const char *text = duk_safe_to_lstring(ctx, idx, &size);
    return cesuToUtf8(std::string(text, size));
}

// Runs pushText inside duk_safe_call, so an engine error while pushing, such as a refused
// allocation, comes back as false. One value is left on the stack either way, the text or the
// error. The const_cast only passes the string through void*; the lambda only reads it.
bool pushTextProtected(duk_context *ctx, const std::string &utf8)
{
    auto push = [](duk_context *c, void *text) -> duk_ret_t {
        pushText(c, *static_cast<const std::string *>(text));
        return 1;
    };
    return duk_safe_call(ctx, push, const_cast<std::string *>(&utf8), 0, 1) == DUK_EXEC_SUCCESS;
}

// Starts with a heap built from default options; installScriptEngine rebuilds it with the real
// ones.
ScriptEngine::ScriptEngine() : state_(new State) { restart(); }

// As in restart, closeScriptFiles runs before the heap is destroyed.
ScriptEngine::~ScriptEngine()
{
    closeScriptFiles();
    if (state_->ctx)
        duk_destroy_heap(state_->ctx);
}

void ScriptEngine::restart(const ScriptEngineOptions &options)
{
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    closeScriptFiles();
    if (state_->ctx)
        duk_destroy_heap(state_->ctx);
    // Each heap gets the same HeapWatch as its user data, which the allocators and
    // qvhScriptTimedOut read back.
    state_->ctx = duk_create_heap(allocateBlock, resizeBlock, freeBlock, &state_->watch, nullptr);
    if (!state_->ctx)
        throw std::runtime_error("script engine: no heap");
    loadPrelude(state_->ctx, options);
}

A_Err ScriptEngine::run(const std::string &script, std::string &result, std::string &error)
{
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    duk_context *ctx = state_->ctx;
    // Must still be alive when explain is called below, because its destructor clears stopped once
    // the outermost run ends.
    RunWatch watch(state_->watch);
    bool ok = evalOnStack(ctx, script);
    (ok ? result : error) = topText(ctx);
    duk_pop(ctx);
    if (!ok)
        error = watch.explain(error);
    return ok ? A_Err_NONE : A_Err_GENERIC;
}

void ScriptEngine::setUser(const std::string &functionSource)
{
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    // The source is evaluated inside parentheses, so a function literal yields a value. The
    // newline keeps a trailing // comment from swallowing the closing parenthesis. An empty source
    // sets null.
    evalOrThrow(state_->ctx, "__qvh.user = (" + (functionSource.empty() ? "null" : functionSource) + "\n);");
}

// Answers are appended after whatever __qvh.answers already holds, each at the array's current
// length, and a missing answer is stored as null. __qvh and the array are popped together at the
// end.
void ScriptEngine::answerPrompts(const std::vector<std::optional<std::string>> &answers)
{
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    duk_context *ctx = state_->ctx;
    duk_get_global_string(ctx, "__qvh");
    duk_get_prop_string(ctx, -1, "answers");
    for (const auto &answer : answers) {
        if (answer)
            pushText(ctx, *answer);
        else
            duk_push_null(ctx);
        // duk_put_prop_index pops the pushed value, which leaves the array on top for the next
        // length read.
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(duk_get_length(ctx, -2)));
    }
    duk_pop_2(ctx);
}

std::vector<std::string> ScriptEngine::alerts() { return strings("__qvh.alerts"); }
std::vector<std::string> ScriptEngine::prompts() { return strings("__qvh.prompts"); }
std::vector<std::string> ScriptEngine::promptDefaults() { return strings("__qvh.promptDefaults"); }
std::vector<std::string> ScriptEngine::handlerErrors() { return strings("__qvh.handlerErrors"); }

std::string ScriptEngine::evaluate(const std::string &expression)
{
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    duk_context *ctx = state_->ctx;
    bool ok = evalOnStack(ctx, expression);
    std::string text = topText(ctx);
    duk_pop(ctx);
    if (!ok)
        throw std::runtime_error("script engine: " + text);
    return text;
}

// A failed evaluation and a non-array value both throw the same message, after the pop that keeps
// the stack balanced. Each element is turned into text with the same safe conversion.
std::vector<std::string> ScriptEngine::strings(const std::string &expression)
{
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    duk_context *ctx = state_->ctx;
    if (!evalOnStack(ctx, expression) || !duk_is_array(ctx, -1)) {
        duk_pop(ctx);
        throw std::runtime_error("script engine: " + expression + " is no array");
    }
    std::vector<std::string> texts;
    for (duk_size_t i = 0, n = duk_get_length(ctx, -1); i < n; ++i) {
        duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(i));
        texts.push_back(topText(ctx));
        duk_pop(ctx);
    }
    duk_pop(ctx);
    return texts;
}

ScriptEngine &scriptEngine()
{
    // Allocated once, on first use, and never deleted, so no destructor tears the heap down at
    // exit.
    static ScriptEngine *engine = new ScriptEngine;  /* lives as long as the host */
    return *engine;
}

void installScriptEngine(const ScriptEngineOptions &options)
{
    // The heap is rebuilt before scriptRunner is assigned under host().mutex. The runner forwards
    // each script to run() on the shared engine.
    scriptEngine().restart(options);
    std::lock_guard<std::mutex> lock(host().mutex);
    host().scriptRunner = [](const std::string &script, std::string &result, std::string &error) {
        return scriptEngine().run(script, result, error);
    };
}

} // namespace qvh

// Has C linkage for the engine's timeout check. It receives the heap's user data, which is the
// HeapWatch from restart, and returns 1 once the current run is to stop.
extern "C" duk_bool_t qvhScriptTimedOut(void *udata)
{
    return static_cast<qvh::HeapWatch *>(udata)->timedOut() ? 1 : 0;
}
