/*
 * Keeps, for each watched path, the last write time and size seen; construction records them, and
 * each changed() call looks again at every file and updates its record.
 */
#include "testhost/qvhost/cli_watch_files.h"

#include <filesystem>

namespace qvh {

FileWatch::FileWatch(std::vector<std::string> files)
{
    for (std::string &path : files) {
        files_.push_back({std::move(path)});
        // The first look records the starting point, so changed() reports only saves made after
        // construction; a file missing now keeps time 0 and size -1.
        look(files_.back());
    }
}

bool FileWatch::changed()
{
    bool any = false;
    // look comes first so that every file's record is updated even after an earlier one differed.
    for (Seen &seen : files_)
        any = look(seen) || any;
    return any;
}

// Updates what was seen of the file; true when it differs.
bool FileWatch::look(Seen &seen)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::u8path(seen.path);  /* the command line's names are UTF-8 everywhere */
    auto time = fs::last_write_time(path, error);
    if (error)
        return false;
    auto size = fs::file_size(path, error);
    if (error)
        return false;
    long long t = static_cast<long long>(time.time_since_epoch().count());
    bool differs = t != seen.time || static_cast<long long>(size) != seen.size;
    seen.time = t;
    seen.size = static_cast<long long>(size);
    return differs;
}

std::vector<std::string> watchedFiles(const RenderOptions &o)
{
    std::vector<std::string> files = layerFiles(o);
    if (!o.code.empty())
        files.push_back(o.code);
    return files;
}

} // namespace qvh
