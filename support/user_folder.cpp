/*
 * Makes the plug-in's two nested folders under the user's roaming data folder, then checks that it
 * can write there by opening a probe file named test for writing.
 */
#include "support/user_folder.h"

#include "support/platform.h"

#include <stdexcept>

namespace qv {

std::string MakeUserFolder()
{
    const std::string sep(1, platform::kPathSeparator);
    std::string path = platform::GetRoamingAppDataUtf8();
    path += sep + "Tessmar";
    platform::makeFolder(path);
    path += sep + "Quorvel";
    platform::makeFolder(path);
    return path + sep + "test";
}

std::string ProbeUserFolder()
{
    const char *what = "Quorvel needs a writable user folder";
    try {
        std::string probe = MakeUserFolder(), reason;
        if (platform::touchForWriting(probe, &reason))
            return "";
        // The separator is a single character, so 5 drops it along with the four letters of the
        // file name.
        std::string folder = probe.substr(0, probe.size() - 5);  /* without the separator and "test" */
        return std::string(what) + ": " + folder + " is not writable (" + reason + ")";
    } catch (const std::runtime_error &e) {
        return std::string(what) + ": " + e.what();  /* no roaming folder: the probe cannot succeed */
    }
}

} // namespace qv
