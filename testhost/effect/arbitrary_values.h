// The arbitrary values of one instance as the host drives them: NEW at
// creation, COPY at duplication, COMPARE when a value is set, FLATTEN /
// UNFLATTEN for projects, PRINT / SCAN for copy and paste as text, DISPOSE
// when a value is dropped; arbitrary(index) sends any of them, INTERP
// included. The handles live in the instance's ParamStore.
#pragma once

#include "testhost/effect/arbitrary_calls.h"
#include "testhost/effect/declared_params.h"
#include "testhost/effect/param_store.h"

#include <functional>
#include <string>

namespace qvh {

class ArbitraryValues {
public:
    // `params` and `store` outlive this object.
    ArbitraryValues(const DeclaredParams &params, ParamStore &store) : params_(params), store_(store) {}
    ArbitraryValues(const ArbitraryValues &) = delete;
    ArbitraryValues &operator=(const ArbitraryValues &) = delete;

    // The operations on the arbitrary parameter at `index`.
    ArbitraryCalls arbitrary(PF_ParamIndex index) const;
    // Its flattened bytes (FLAT_SIZE, FLATTEN); throws HostCommandError.
    std::string arbitraryBytes(PF_ParamIndex index);
    // Sets it from flattened bytes: UNFLATTEN, then COMPARE with the current
    // value; an equal value is dropped and the current one kept. Returns
    // whether the value changed; throws HostCommandError.
    bool setArbitraryBytes(PF_ParamIndex index, const std::string &bytes);

    // An arbitrary value that holds text (a NUL-terminated flattened form):
    // the text as stored (the flattened bytes less their trailing NUL), and a
    // new text (stored exactly: the flattened form is the text and one NUL).
    std::string arbitraryText(PF_ParamIndex index);
    bool setArbitraryText(PF_ParamIndex index, const std::string &text);
    // Copy and paste of the value as text: PRINT_SIZE + PRINT, and SCAN +
    // COMPARE. Both throw HostCommandError.
    std::string copyArbitraryAsText(PF_ParamIndex index);
    bool pasteArbitraryText(PF_ParamIndex index, const std::string &text);

protected:
    using ValueMaker = std::function<CommandResult(ArbitraryCalls &, PF_ParamIndex, PF_ArbitraryH *)>;
    // Makes every arbitrary value with `make` (NEW, COPY or UNFLATTEN);
    // throws HostCommandError at the first failure.
    void makeArbitraryValues(const ValueMaker &make);
    // A value the plug-in put in place of ours; ours is disposed.
    void adoptArbitrary(PF_ParamIndex index, PF_ArbitraryH value);
    // DISPOSE of every value; failures are reported as misuse.
    void disposeArbitraryValues();

private:
    bool offerArbitrary(PF_ParamIndex index, const char *what, const CommandResult &r, PF_ArbitraryH made);

    const DeclaredParams &params_;
    ParamStore &store_;
};

} // namespace qvh
