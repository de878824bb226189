// Keys for qvhost watch read from standard input, one name a line, as if
// pressed in the window: tests and scripts drive the window with them.
#pragma once

#include "testhost/window/frame_window.h"

#include <optional>

namespace qvh {

// Starts reading standard input on a thread of its own, which ends with the
// input (or with the process: a read cannot be interrupted portably). The
// input's end reads as the close key.
void startStdinKeys();

// The oldest key read and not yet taken, if any.
std::optional<WatchKey> takeStdinKey();

} // namespace qvh
