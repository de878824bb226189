// The sequence data of one instance and the commands that carry it: SETUP at
// creation, GET_FLATTENED_SEQUENCE_DATA + RESETUP at duplication and for
// projects, FLATTEN + RESETUP through flattenSequence() / resetupSequence(),
// SETDOWN at the end.
#pragma once

#include "testhost/effect/command_sender.h"

#include <string>

namespace qvh {

class SequenceData {
public:
    // `sender` sends the commands and outlives this object.
    explicit SequenceData(const CommandSender &sender) : sender_(sender) {}
    SequenceData(const SequenceData &) = delete;
    SequenceData &operator=(const SequenceData &) = delete;

    PF_Handle sequenceData() const { return sequence_; }
    bool sequenceFlattened() const { return flattened_; }
    // GET_FLATTENED_SEQUENCE_DATA: a flat copy's bytes; the copy is disposed.
    std::string flattenedSequenceData();
    // SEQUENCE_FLATTEN: the instance's data becomes the flat copy. On failure
    // the current data stays and whatever came back is disposed.
    CommandResult flattenSequence();
    // SEQUENCE_RESETUP from the current (flat) data, which is then disposed.
    CommandResult resetupSequence();

protected:
    // SEQUENCE_SETUP; throws HostCommandError.
    void setupSequence();
    // GET_FLATTENED_SEQUENCE_DATA: a flat copy the caller owns (null for none).
    PF_Handle flatSequenceCopy() const;
    // SEQUENCE_RESETUP of `flat` (host-owned, disposed here) becomes the data.
    void resetupSequenceFrom(PF_Handle flat, const char *what);
    // A handle a command returned in out_data replaces the data.
    void adoptSequence(PF_Handle returned);
    // SEQUENCE_SETDOWN; failures are reported as misuse.
    void setdownSequence();
    void swapSequence(SequenceData &other);

private:
    PF_Handle resetupFrom(PF_Handle flat, const char *what) const;

    const CommandSender &sender_;
    PF_Handle sequence_ = nullptr;
    bool flattened_ = false;
};

} // namespace qvh
