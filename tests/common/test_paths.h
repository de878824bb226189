// Where this build's files are. A file the build generates defines these, so
// the checkout's absolute path is compiled into that file alone: the tests
// that include this header compile the same in every checkout, and ccache
// shares them between checkouts.
#pragma once

#include <string>

std::string pluginPath();  // the built Quorvel.aex
std::string qvhostPath();  // the built qvhost
std::string sourcePath(const std::string &relative);  // a file of the checkout
std::string testDataPath(const std::string &relative);  // a file in tests/data
