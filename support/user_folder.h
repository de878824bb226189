// The plug-in's own folder under the user's roaming data folder, checked once
// at global setup.
#pragma once

#include <string>

namespace qv {

// Creates the folder chain "Tessmar", "Quorvel" and returns the probe file's path.
std::string MakeUserFolder();

// "" when the probe file "test" could be opened for writing; else why not,
// naming the folder and giving the system's reason (the roaming folder
// itself may be what cannot be found or made).
std::string ProbeUserFolder();

} // namespace qv
