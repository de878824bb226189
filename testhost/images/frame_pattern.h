// Frame numbers in file names and the frames of a render, as qvhost's options
// spell them. Pure text: no file is touched here.
#pragma once

#include <string>
#include <vector>

namespace qvh {

// True when `name` holds a frame number placeholder: a run of '#' (one digit
// each, zero-padded) or a printf-style "%d" / "%0Nd".
bool isFramePattern(const std::string &name);

// `pattern` with its first placeholder replaced by `frame`; a name without
// one comes back unchanged.
std::string frameFileName(const std::string &pattern, long frame);

// The frame number whose file name (without its folder) is `name`, for a
// pattern's file-name part `patternName`; -1 when `name` is none of its files.
long frameNumberOf(const std::string &patternName, const std::string &name);

// The frames of "--frames": "N" (frames 0 to N-1), or a comma-separated list
// of "A-B" and "A-B:S" (every S-th frame from A up to B), each frame once in
// the order named; a bare N in a list is refused, as its meaning would be
// unclear. A million frames at most. Throws std::invalid_argument with the
// reason.
std::vector<long> parseFrameList(const std::string &text);

} // namespace qvh
