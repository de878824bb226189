#include "host/shadertoy_wrapping.h"

#include "support/thread_owned.h"
#include "translate/shadertoy_full_wrap.h"
#include "translate/shadertoy_wrap.h"

#include <algorithm>
#include <regex>

namespace qv {
namespace {

using Need = WrappingMemory::Need;

bool compiled(const PassReport &pass)
{
    return pass.result != PassResult::CompileFailed && pass.result != PassResult::LinkFailed;
}

// The ordinary wrapping with a #line where the code starts, so that compile
// messages count its lines as the full wrapping's own #line does.
void wrapCountingLines(std::string &code, ShadertoyMouse mouse)
{
    wrapShadertoyCode(code, mouse);
    code.insert(headWithMouse(kShadertoyHead, mouse).size(), "\n#line 1\n");
}

// One wrapping of the code: a function and the mouse it is made with.
struct Wrapping {
    void (*wrap)(std::string &, ShadertoyMouse);
    ShadertoyMouse mouse;
};

// One pass of the code in one wrapping.
PassReport renderWrapped(const ShadertoyPass &pass, std::string source, Wrapping wrapping)
{
    wrapping.wrap(source, wrapping.mouse);
    return pass(source);
}

// The line that a compile log's first error names, or -1; both wrappings
// count the code's lines from its first. Compilers write "0:12(5):",
// "0(12) :" or "0:12:".
long firstErrorLine(const std::string &log)
{
    static const std::regex position(R"(\b\d+(?::(\d+)[(:]|\((\d+)\)))");
    std::smatch m;
    if (!std::regex_search(log, m, position))
        return -1;
    return std::stol(m[1].matched ? m[1].str() : m[2].str());
}

// When neither wrapping compiles, the one whose first error comes later in
// the code got further: the ordinary one stops early at inputs only the full
// one knows ("vec3 R = iResolution;", iDate), hiding the real mistake.
const PassReport &furthest(const PassReport &ordinary, const PassReport &full)
{
    return firstErrorLine(full.log) > firstErrorLine(ordinary.log) ? full : ordinary;
}

// The ordinary wrapping, then the full one when the first did not compile.
PassReport firstLook(const std::string &code, WrappingMemory &memory, const ShadertoyPass &pass, ShadertoyMouse mouse)
{
    PassReport ordinary = renderWrapped(pass, code, {wrapCountingLines, mouse});
    if (compiled(ordinary))
        return ordinary;
    PassReport full = renderWrapped(pass, code, {wrapShadertoyCodeFull, mouse});
    if (!compiled(full)) {
        bool fullFurther = &furthest(ordinary, full) == &full;
        memory.remember(code, fullFurther ? Need::NeitherFullFurther : Need::Neither);
        return fullFurther ? full : ordinary;
    }
    memory.remember(code, Need::Full);
    return full;  /* a failure after compiling (memory, say) is the full pass's own */
}

} // namespace

Need WrappingMemory::need(const std::string &code) const
{
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto &e) { return e.first == code; });
    return it == entries.end() ? Need::Ordinary : it->second;
}

void WrappingMemory::remember(const std::string &code, Need need)
{
    forget(code);
    if (code.size() > kByteCapacity)
        return;
    while (entries.size() == kCapacity || bytes + code.size() > kByteCapacity) {
        bytes -= entries.front().first.size();
        entries.pop_front();
    }
    entries.emplace_back(code, need);
    bytes += code.size();
}

void WrappingMemory::forget(const std::string &code)
{
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->first == code) {
            bytes -= code.size();
            entries.erase(it);
            return;
        }
}

PassReport renderShadertoy(const std::string &code, WrappingMemory &memory, const ShadertoyPass &pass,
                           ShadertoyMouse mouse)
{
    Wrapping ordinary{wrapCountingLines, mouse}, full{wrapShadertoyCodeFull, mouse};
    switch (memory.need(code)) {
    case Need::Full: {
        PassReport report = renderWrapped(pass, code, full);
        if (compiled(report))
            return report;
        memory.forget(code);  /* the compiler changed its mind: look again */
        return firstLook(code, memory, pass, mouse);
    }
    case Need::Neither: return renderWrapped(pass, code, ordinary);
    case Need::NeitherFullFurther: return renderWrapped(pass, code, full);
    case Need::Ordinary: break;
    }
    return firstLook(code, memory, pass, mouse);
}

WrappingMemory &driverWrappingMemory()
{
    return ThreadOwned<WrappingMemory>::mine();  /* emulated TLS could not destroy a thread_local */
}

} // namespace qv
