// The files qvhost watch looks at, polled for a new modification time or
// size: polling works alike on every system and every editor's way of saving
// (in place, or a new file renamed over the old one).
#pragma once

#include "testhost/qvhost/render_setup.h"

#include <string>
#include <vector>

namespace qvh {

class FileWatch {
public:
    explicit FileWatch(std::vector<std::string> files);
    // Whether a file changed since the last call (or since construction).
    // A file that cannot be looked at (being replaced) counts as unchanged.
    bool changed();

private:
    struct Seen {
        std::string path;
        long long time = 0, size = -1;
    };
    static bool look(Seen &seen);
    std::vector<Seen> files_;
};

// The code file and the layers' files that are the same on every frame.
std::vector<std::string> watchedFiles(const RenderOptions &o);

} // namespace qvh
