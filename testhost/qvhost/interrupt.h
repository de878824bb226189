// Ctrl-C, SIGTERM or SIGHUP during a qvhost render: the first is the host's
// abort (the running frame is asked to stop, no new frame starts, no queued
// frame is written), a second one ends the process at once, removing the
// file being written under its temporary name. A render that has not ended
// kInterruptGraceSeconds after the first (a compile or a read the abort
// cannot reach) is ended the same way. Either way the status is the shell's
// for the signal, 128 plus its number.
#pragma once

namespace qvh {

constexpr double kInterruptGraceSeconds = 2.0;

void installInterruptAbort();
bool interrupted();
// The status for the first signal received (kExitInterrupted for Ctrl-C);
// 0 before any.
int interruptStatus();
// "Ctrl-C", "SIGTERM" or "SIGHUP", for the status of interruptStatus().
const char *signalName(int status);

} // namespace qvh
