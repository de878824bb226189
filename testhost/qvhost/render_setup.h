// What qvhost render and watch share: the options that make the effect
// instance and its composition, and the instance made from them in the order
// a user would make it. Both drive the plug-in through the same simulator.
#pragma once

#include "testhost/effect/instance.h"
#include "testhost/images/composition.h"
#include "testhost/qvhost/cli_support.h"
#include "model/param_bank.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

namespace qvh {

struct RenderOptions {
    std::string plugin, code, language, input, size, out;  // size: the test pattern's, 1920x1080 when not given
    std::string time, frames, project, saveProject;
    std::string wrapU, wrapV, mag, min;
    std::vector<std::string> layers;
    std::vector<std::string> bank[qv::kBankKindCount];  // by kind: "N=VALUE" texts
    std::vector<std::string> named;                     // "NAME=VALUE" texts of --param
    int depth = 0;  // 0: follows the data (chooseDepth)
    double fps = 24.0;
    int threads = 1;
    bool debug = false, failFast = false, exrHalf = false;
    double abortAfter = -1;  // seconds; negative: the host never asks to stop
    bool allowScriptAccess = false;  // the host's preference for scripts' files and network
    bool renderEngine = false;  // the host plays the command-line renderer: no user interface
};

// The options that make the instance and its composition (code, language,
// input, layers, size, depth, fps, values, samplers, project, plug-in).
void addInstanceOptions(CLI::App *cmd, RenderOptions &o);

// The instance and composition as render makes them for its frame 0, the
// depth following the input when --depth is not given.
std::unique_ptr<Instance> buildRenderInstance(CliSession &session, Composition &comp, const RenderOptions &o);

// Reads the layers' files for frame `number`: only the per-frame patterns,
// or (everything) every file. Throws InputError for a file it cannot read.
void reloadLayers(Composition &comp, const RenderOptions &o, long number, bool everything);

// The layer and input files that stay the same on every frame (no pattern).
std::vector<std::string> layerFiles(const RenderOptions &o);

} // namespace qvh
