/*
 * Carries each arbitrary-data parameter's value between the instance's store and the effect's
 * callbacks. Values are made in bulk when an instance is built and disposed in bulk at teardown.
 * In between they are replaced one at a time through offerArbitrary, which keeps the current value
 * when COMPARE finds the new one equal. Text values ride on the flattened and printed forms: one
 * NUL is added on the way in and dropped on the way out. Failed calls throw HostCommandError.
 */
#include "testhost/effect/arbitrary_values.h"

#include "testhost/effect/command_sender.h"
#include "testhost/host/host.h"

namespace qvh {
namespace {

// Flattened or printed text bytes less the NUL that ends them.
std::string withoutTrailingNul(std::string bytes)
{
    // Only one NUL is dropped, and only at the end: "ab\0" gives "ab", and an empty string stays
    // empty.
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    return bytes;
}

void failCall(const std::string &what, PF_ParamIndex index, const CommandResult &r)
{
    failCommand(what + " of parameter " + std::to_string(index), PF_Cmd_ARBITRARY_CALLBACK, r);
}

} // namespace

ArbitraryCalls ArbitraryValues::arbitrary(PF_ParamIndex index) const
{
    return ArbitraryCalls(params_.effect(), params_.def(index));
}

void ArbitraryValues::makeArbitraryValues(const ValueMaker &make)
{
    for (PF_ParamIndex i = 0; i < params_.count(); ++i) {
        // Only arbitrary-data parameters get a value made here.
        if (params_.def(i).param_type != PF_Param_ARBITRARY_DATA)
            continue;
        PF_ArbitraryH made = nullptr;
        ArbitraryCalls calls = arbitrary(i);
        CommandResult r = make(calls, i, &made);
        // failCommand never returns, so a value whose call failed is never stored.
        if (r.err)
            failCommand("making the value of parameter " + std::to_string(i), PF_Cmd_ARBITRARY_CALLBACK, r);
        store_.replaceArbitrary(i, made);
    }
}

void ArbitraryValues::adoptArbitrary(PF_ParamIndex index, PF_ArbitraryH value)
{
    if (PF_ArbitraryH old = store_.replaceArbitrary(index, value))
        arbitrary(index).dispose(old);
}

void ArbitraryValues::disposeArbitraryValues()
{
    // The store gives up all its handles before any DISPOSE is sent, so none is left in it to be
    // disposed a second time.
    for (const auto &[index, value] : store_.takeArbitraryValues()) {
        CommandResult r = arbitrary(index).dispose(value);
        // Failures are reported, not thrown, because this runs while an instance is being torn
        // down.
        if (r.err && !host().faults.active())  /* passing on an injected fault is no misuse */
            host().reportMisuse(commandFailure("DISPOSE of parameter " + std::to_string(index), r));
    }
}

std::string ArbitraryValues::arbitraryBytes(PF_ParamIndex index)
{
    std::string bytes;
    CommandResult r = arbitrary(index).flattenAll(store_.arbitraryHandle(index), &bytes);
    if (r.err)
        failCall("FLATTEN", index, r);
    return bytes;
}

// A value the effect just made (by the call that gave `r`) replaces the
// current one unless COMPARE finds them equal; the one dropped is disposed.
bool ArbitraryValues::offerArbitrary(PF_ParamIndex index, const char *what, const CommandResult &r,
                                     PF_ArbitraryH made)
{
    if (r.err)
        failCall(what, index, r);
    ArbitraryCalls calls = arbitrary(index);
    if (PF_ArbitraryH current = store_.arbitraryHandle(index)) {
        // Starts as NOT_EQUAL, so a COMPARE that succeeds without setting it counts as a change.
        PF_ArbCompareResult same = PF_ArbCompare_NOT_EQUAL;
        CommandResult c = calls.compare(current, made, &same);
        if (c.err) {
            // The new value is disposed before the throw, since nothing else holds it.
            calls.dispose(made);
            failCall("COMPARE", index, c);
        }
        if (same == PF_ArbCompare_EQUAL) {
            calls.dispose(made);
            return false;
        }
    }
    adoptArbitrary(index, made);
    return true;
}

bool ArbitraryValues::setArbitraryBytes(PF_ParamIndex index, const std::string &bytes)
{
    PF_ArbitraryH made = nullptr;
    CommandResult r = arbitrary(index).unflatten(bytes, &made);
    return offerArbitrary(index, "UNFLATTEN", r, made);
}

std::string ArbitraryValues::arbitraryText(PF_ParamIndex index) { return withoutTrailingNul(arbitraryBytes(index)); }

bool ArbitraryValues::setArbitraryText(PF_ParamIndex index, const std::string &text)
{
    // The trailing NUL is part of the stored bytes: "ab" is flattened as three bytes.
    return setArbitraryBytes(index, text + '\0');
}

std::string ArbitraryValues::copyArbitraryAsText(PF_ParamIndex index)
{
    std::string text;
    CommandResult r = arbitrary(index).printAll(store_.arbitraryHandle(index), &text);
    if (r.err)
        failCall("PRINT", index, r);
    return withoutTrailingNul(text);
}

bool ArbitraryValues::pasteArbitraryText(PF_ParamIndex index, const std::string &text)
{
    PF_ArbitraryH made = nullptr;
    CommandResult r = arbitrary(index).scan(text, &made);
    return offerArbitrary(index, "SCAN", r, made);
}

} // namespace qvh
