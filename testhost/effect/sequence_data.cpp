/*
 * Drives the sequence-data commands through sender_ and keeps the instance's current handle in
 * sequence_, with flattened_ telling whether that handle is the flat form. Each command that fails
 * disposes whatever handle the plug-in returned before failCommand raises HostCommandError, so no
 * handle leaks. resetupFrom is shared by duplication, which starts from a flat copy taken with
 * flatSequenceCopy, and by resetupSequence, which starts from the instance's own flattened data.
 * setdownSequence clears the handle in every case.
 */
#include "testhost/effect/sequence_data.h"

#include "testhost/host/handles.h"
#include "testhost/host/host.h"

#include <utility>

namespace qvh {

void SequenceData::setupSequence()
{
    PF_InData in = sender_.inData();
    CommandResult r = sender_.run(PF_Cmd_SEQUENCE_SETUP, nullptr, in, nullptr, nullptr);
    if (r.err) {
        // sequence_ is left untouched on failure, because failCommand throws before the assignment
        // below.
        disposeIfAlive(r.out.sequence_data);
        failCommand("SEQUENCE_SETUP", PF_Cmd_SEQUENCE_SETUP, r);
    }
    sequence_ = r.out.sequence_data;
}

PF_Handle SequenceData::flatSequenceCopy() const
{
    PF_InData in = sender_.inData();
    // The plug-in reads the live data and returns a separate flat copy, while sequence_ itself
    // stays as it was.
    in.sequence_data = sequence_;
    CommandResult r = sender_.run(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, nullptr, in, nullptr, nullptr);
    if (r.err) {
        disposeIfAlive(r.out.sequence_data);
        failCommand("GET_FLATTENED_SEQUENCE_DATA", PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, r);
    }
    return r.out.sequence_data;
}

// SEQUENCE_RESETUP of the flat handle `flat` (host-owned, disposed here):
// the live handle the plug-in returned.
PF_Handle SequenceData::resetupFrom(PF_Handle flat, const char *what) const
{
    PF_InData in = sender_.inData();
    in.sequence_data = flat;
    CommandResult r = sender_.run(PF_Cmd_SEQUENCE_RESETUP, nullptr, in, nullptr, nullptr);
    // The plug-in may hand back the flat handle itself or a new one. The flat handle is disposed
    // only when something else came back, so a reused handle is never freed while live.
    if (r.out.sequence_data != flat)
        disposeIfAlive(flat);
    if (r.err) {
        // When the plug-in returned `flat` itself, this disposal also covers the flat handle
        // skipped above.
        disposeIfAlive(r.out.sequence_data);
        failCommand(what, PF_Cmd_SEQUENCE_RESETUP, r);
    }
    return r.out.sequence_data;
}

void SequenceData::resetupSequenceFrom(PF_Handle flat, const char *what) { sequence_ = resetupFrom(flat, what); }

void SequenceData::adoptSequence(PF_Handle returned)
{
    // Null, or the handle already held, leaves the data as it is. A different handle replaces it,
    // and the old one is not disposed here.
    if (returned && returned != sequence_)
        sequence_ = returned;
}

void SequenceData::setdownSequence()
{
    if (!sequence_)
        return;
    PF_InData in = sender_.inData();
    in.sequence_data = sequence_;
    CommandResult r = sender_.run(PF_Cmd_SEQUENCE_SETDOWN, nullptr, in, nullptr, nullptr);
    // A failure counts as misuse unless a fault is being injected. On success, the plug-in must
    // have freed its handle.
    if (r.err && !host().faults.active())  /* passing on an injected fault is no misuse */
        host().reportMisuse(commandFailure("SEQUENCE_SETDOWN", r));
    else if (hostHandles().contains(sequence_))
        host().reportMisuse("SEQUENCE_SETDOWN left the sequence data alive");
    // Cleared on every path, so a second call returns at the null check above instead of sending
    // SETDOWN again.
    sequence_ = nullptr;
}

void SequenceData::swapSequence(SequenceData &other)
{
    std::swap(sequence_, other.sequence_);
    std::swap(flattened_, other.flattened_);
}

std::string SequenceData::flattenedSequenceData()
{
    PF_Handle flat = flatSequenceCopy();
    std::string bytes;
    // Bytes are read only from a live host handle. A null or foreign handle gives an empty string.
    if (flat && hostHandles().contains(flat))
        bytes.assign(static_cast<const char *>(*flat), hostGetHandleSize(flat));
    disposeIfAlive(flat);
    return bytes;
}

CommandResult SequenceData::flattenSequence()
{
    PF_InData in = sender_.inData();
    in.sequence_data = sequence_;
    CommandResult r = sender_.run(PF_Cmd_SEQUENCE_FLATTEN, nullptr, in, nullptr, nullptr);
    if (r.err) {
        // On failure the current data is kept. A returned handle is disposed only when it differs
        // from it, so the live data is never freed.
        if (r.out.sequence_data != sequence_)
            disposeIfAlive(r.out.sequence_data);
        return r;
    }
    // A successful flatten that returned a new handle must have disposed the old one itself.
    if (r.out.sequence_data != sequence_ && hostHandles().contains(sequence_))
        host().reportMisuse("SEQUENCE_FLATTEN left the unflattened handle alive");
    sequence_ = r.out.sequence_data;
    flattened_ = true;
    return r;
}

CommandResult SequenceData::resetupSequence()
{
    try {
        sequence_ = resetupFrom(sequence_, "SEQUENCE_RESETUP");
        flattened_ = false;
        return CommandResult{};
    } catch (const HostCommandError &e) {
        // resetupFrom has already disposed the flat handle and any returned one, so the pointer is
        // dropped. flattened_ stays true.
        sequence_ = nullptr;  /* the flat data went with the failed re-setup */
        return e.result;
    }
}

} // namespace qvh
