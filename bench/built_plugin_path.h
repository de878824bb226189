// The path of this build's Quorvel.aex, from a file the build generates.
#pragma once

const char *builtPluginPath();
