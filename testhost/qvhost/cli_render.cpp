// qvhost render: renders frames of the plug-in to image files, the way the
// host renders a composition with the effect applied to its layer. The
// options set the values of one effect instance, new or loaded from a
// project, as the user sets them in the effect's controls.
#include "base/language.h"
#include "base/param_indices.h"
#include "base/popup_codes.h"
#include "model/param_bank.h"
#include "testhost/qvhost/cli.h"
#include "testhost/qvhost/cli_errors.h"
#include "testhost/qvhost/cli_support.h"
#include "testhost/qvhost/code_names.h"
#include "testhost/images/composition.h"
#include "testhost/qvhost/frame_output.h"
#include "testhost/images/frame_pattern.h"
#include "testhost/host/host.h"
#include "testhost/host/param_values.h"
#include "testhost/images/image_io.h"
#include "testhost/effect/instance.h"
#include "testhost/qvhost/interrupt.h"
#include "testhost/os/os.h"
#include "testhost/qvhost/plugin_messages.h"
#include "testhost/qvhost/render_batch.h"
#include "testhost/qvhost/render_setup.h"
#include "testhost/qvhost/render_progress.h"
#include "testhost/scripting/script_engine.h"
#include "testhost/effect/smartfx.h"
#include "testhost/os/terminal_text.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace qvh {
namespace {

// The render's bits per channel and, when the data chose them, why.
struct DepthChoice {
    int depth;
    std::string reason;
};

double number(const std::string &text, const std::string &what)
{
    std::size_t used = 0;
    double v = 0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(v))
        throw UsageError(what + ": '" + text + "' is not a number");
    return v;
}

long integer(const std::string &text, const std::string &what)
{
    double v = number(text, what);
    if (v != std::floor(v) || std::fabs(v) > 1e9)
        throw UsageError(what + ": '" + text + "' is not a whole number");
    return static_cast<long>(v);
}

std::vector<double> numberList(const std::string &text, const std::string &what)
{
    std::vector<double> values;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        values.push_back(number(item, what));
    return values;
}

// "N=VALUE" with N from 0 to 9: the bank member and the value text.
std::pair<int, std::string> member(const std::string &text, const char *option)
{
    std::size_t eq = text.find('=');
    std::string what = std::string(option) + " " + text;
    if (eq == std::string::npos)
        throw UsageError(what + ": expected N=VALUE");
    long n = integer(text.substr(0, eq), what);
    if (n < 0 || n > 9)
        throw UsageError(what + ": N must be 0 to 9");
    return {static_cast<int>(n), text.substr(eq + 1)};
}

std::vector<double> values(const std::string &text, const char *option, std::size_t least, std::size_t most)
{
    std::vector<double> v = numberList(text, option);
    if (v.size() < least || v.size() > most)
        throw UsageError(std::string(option) + " " + text + ": expected " + std::to_string(least) +
                         (least == most ? "" : " or " + std::to_string(most)) + " numbers");
    return v;
}

PF_Fixed fixed(double v) { return static_cast<PF_Fixed>(std::lround(v * 65536.0)); }

// A colour's channels from 0 to 1, alpha last and optional, as the host's
// 8-bit alpha, red, green, blue.
std::vector<double> channelBytes(const std::vector<double> &v, const std::string &what)
{
    for (double c : v)
        if (c < 0 || c > 1)
            throw UsageError(what + ": channels go from 0 to 1");
    auto byte = [](double c) { return static_cast<double>(std::lround(c * 255)); };
    return {byte(v.size() == 4 ? v[3] : 1.0), byte(v[0]), byte(v[1]), byte(v[2])};
}

// One "N=VALUE" of a kind's option (or of the option `option` stands for),
// in the host's units for the member's type.
void setBankMember(Instance &instance, const qv::BankKindInfo &info, const std::string &text,
                   std::string option = "")
{
    if (option.empty())
        option = std::string("--") + info.name;
    auto m = member(text, option.c_str());
    PF_ParamIndex index = qv::bankFirstParam(info.kind) + m.first;
    ValueUnit unit = valueUnitOf(instance.param(index).param_type);
    if (unit == ValueUnit::Flag && m.second != "0" && m.second != "1")
        throw UsageError(option + " " + text + ": the value must be 0 or 1");
    const std::size_t most = info.components + (unit == ValueUnit::Channel ? 1 : 0);  /* alpha */
    std::vector<double> v = values(m.second, option.c_str(), info.components, most);
    if (unit == ValueUnit::Channel)
        v = channelBytes(v, option + " " + text);
    for (double &x : v)
        x = unit == ValueUnit::Fixed ? static_cast<double>(fixed(x)) : x;
    instance.setNumbers(index, v);
}

// One "NAME=VALUE" of --param: the member whose "@param" line names or
// labels NAME.
void setNamedMember(Instance &instance, const qv::ParamAnnotations &notes, const std::string &text)
{
    std::size_t eq = text.find('=');
    if (eq == std::string::npos)
        throw UsageError("--param " + text + ": expected NAME=VALUE");
    const qv::ParamLabel *label = findNamed(notes, text.substr(0, eq));
    if (!label)
        throw UsageError("--param " + text + ": no @param line of the code names or labels \"" + text.substr(0, eq) +
                         "\"");
    if (label->bank == qv::BankKind::Layer)
        throw UsageError("--param " + text + ": a layer is given with --layer " + std::to_string(label->member) + "=FILE");
    setBankMember(instance, qv::bankKindOf(label->bank), std::to_string(label->member) + text.substr(eq),
                  "--param " + text.substr(0, eq));
}

// The values by kind, then by the code's names; both after the code's defaults.
void setBank(Instance &instance, const RenderOptions &o)
{
    for (const qv::BankKindInfo &info : qv::kBankKinds)
        for (const std::string &text : o.bank[static_cast<int>(info.kind)])
            setBankMember(instance, info, text);
    if (o.named.empty())
        return;
    qv::ParamAnnotations notes = codeAnnotations(instance);
    for (const std::string &text : o.named)
        setNamedMember(instance, notes, text);
}

// The sampler popups; the code and the language come after (enterCode).
void setSettings(Instance &instance, const RenderOptions &o)
{
    if (!o.wrapU.empty())
        instance.setPopup(qv::kWrapUParam, popupChoice(o.wrapU, "--wrap-u", kWrapNames));
    if (!o.wrapV.empty())
        instance.setPopup(qv::kWrapVParam, popupChoice(o.wrapV, "--wrap-v", kWrapNames));
    if (!o.mag.empty())
        instance.setPopup(qv::kMagFilterParam, popupChoice(o.mag, "--mag", kFilterNames));
    if (!o.min.empty())
        instance.setPopup(qv::kMinFilterParam, popupChoice(o.min, "--min", kFilterNames));
}

// The code and the language named on the command line, as the user enters
// them: the code's defaults are applied then.
void enterCode(Instance &instance, const RenderOptions &o)
{
    if (!o.code.empty())
        enterCode(instance, readFile(o.code), o.language);
    else if (!o.language.empty())
        chooseLanguage(instance, o.language);
}

// A layer's source: a file, a frame pattern read anew for every frame, or
// (for layers) the input layer itself.
struct LayerSource {
    int index;  // -1: the input layer
    std::string name;
    bool isInput() const { return name == "input" && index >= 0; }
    bool perFrame() const { return !isInput() && isFramePattern(name); }
};

// Out of memory while reading an image whose declared size was checked
// counts as an unusable input too.
Image readInput(const std::string &path)
{
    try {
        return readImage(path);
    } catch (const std::bad_alloc &) {
        throw InputError(path + ": out of memory reading the image");
    } catch (const std::runtime_error &e) {
        throw InputError(e.what());
    }
}

std::vector<LayerSource> layerSources(const RenderOptions &o)
{
    std::vector<LayerSource> sources;
    if (!o.input.empty())
        sources.push_back({-1, o.input});
    for (const std::string &l : o.layers) {
        auto m = member(l, "--layer");
        sources.push_back({m.first, m.second});
    }
    return sources;
}

// The lowest frame number of the files in `folder` that `pattern` (a file
// name) names; -1 when there is none.
long lowestFrame(const std::string &folder, const std::string &pattern)
{
    std::vector<std::string> names;
    long lowest = -1;
    if (os::listFolder(folder, "*", names))
        for (const std::string &file : names) {
            long number = frameNumberOf(pattern, file);
            if (number >= 0 && (lowest < 0 || number < lowest))
                lowest = number;
        }
    return lowest;
}

// The file whose size an input sequence has: the pattern's lowest-numbered
// file on disk, the same whichever frames a process renders (a render
// manager gives each process a chunk); the file itself when it is no
// pattern.
std::string referenceFile(const std::string &input)
{
    if (!isFramePattern(input))
        return input;
    std::size_t name = input.size();
    while (name > 0 && !os::isPathSeparator(input[name - 1]))
        --name;
    long lowest = lowestFrame(name == 0 ? "." : input.substr(0, name), input.substr(name));
    if (lowest < 0)
        throw InputError(input + ": no file of the sequence is there (the frame number goes in the file's name)");
    return frameFileName(input, lowest);
}

// A sequence has one frame size, its reference file's: an input frame of
// another size fails its frame instead of making an output of another size.
void checkSequenceSize(const Composition &comp, const Image &image, const std::string &file)
{
    if (image.width != comp.width || image.height != comp.height)
        throw std::runtime_error(file + ": " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                                 ", but the sequence's frames are " + std::to_string(comp.width) + "x" +
                                 std::to_string(comp.height) + " (the size of its lowest-numbered file)");
}

// Sets the composition's layers for frame `number`: every pattern's file of
// that frame, then the layers that are the input layer itself.
void loadLayers(Composition &comp, const std::vector<LayerSource> &sources, long number)
{
    for (const LayerSource &s : sources) {
        if (!s.perFrame())
            continue;
        std::string file = frameFileName(s.name, number);
        Image image = readInput(file);
        if (s.index < 0)
            checkSequenceSize(comp, image, file);
        comp.setLayer(s.index, image);
    }
    for (const LayerSource &s : sources)
        if (s.isInput())
            comp.layers[s.index] = comp.sharedInput();
}

// Before any frame: the layers read once, and the frame size, from the
// input or its sequence's reference file. Every file is checked here.
void loadStillLayers(Composition &comp, const std::vector<LayerSource> &sources)
{
    for (const LayerSource &s : sources) {
        if (s.isInput())
            continue;
        Image image = readInput(s.perFrame() ? referenceFile(s.name) : s.name);
        if (s.index < 0)
            comp.width = image.width, comp.height = image.height;
        if (!s.perFrame())
            comp.setLayer(s.index, image);
    }
}

// "WxH" as a frame size within the image limits.
std::pair<long, long> frameSize(const std::string &size)
{
    long w = 0, h = 0;
    std::size_t x = size.find('x');
    if (x != std::string::npos) {
        w = integer(size.substr(0, x), "--size " + size);
        h = integer(size.substr(x + 1), "--size " + size);
    }
    if (x == std::string::npos || w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide ||
        w * h > kMaxImagePixels)
        throw UsageError("--size " + size + ": expected WxH, each 1 to " + std::to_string(kMaxImageSide) + ", " +
                         std::to_string(kMaxImagePixels / 1000000) + " million pixels at most");
    return {w, h};
}

// The test pattern's size: --size, or 1920x1080.
void setPatternSize(Composition &comp, const RenderOptions &o)
{
    if (!o.size.empty() && !o.input.empty())
        throw UsageError("--size " + o.size + ": the frame has the size of the --input images; scale them "
                         "beforehand, or leave --size out");
    std::pair<long, long> size = frameSize(o.size.empty() ? "1920x1080" : o.size);
    comp.width = size.first, comp.height = size.second;
}

// Whether the output type holds floats at any depth (OpenEXR, for one).
bool floatOutput(const std::string &out)
{
    if (out == "-")
        return false;
    SampleType sample = sampleTypeFor(out, 8, false);
    return sample == SampleType::Half || sample == SampleType::Float;
}

// The bits per channel of the input's sequence: 8 without one.
int inputBits(const RenderOptions &o)
{
    if (o.input.empty())
        return 8;
    try {
        return storedBits(referenceFile(o.input));
    } catch (const InputError &) {
        throw;
    } catch (const std::runtime_error &e) {
        throw InputError(e.what());
    }
}

// The render's depth: --depth, or one that follows the data: 32 bits where
// the output type or the input holds floats, 16 for a 16-bit input, else 8.
DepthChoice chooseDepth(const RenderOptions &o)
{
    if (o.depth != 0 && o.depth != 8 && o.depth != 16 && o.depth != 32)
        throw UsageError("--depth must be 8, 16 or 32");
    if (o.depth == 8 && floatOutput(o.out))
        std::fprintf(stderr, "qvhost render: warning: --depth 8 puts 8-bit steps in a float file and clips values "
                             "above 1; leave --depth out or give --depth 32\n");
    if (o.depth != 0)
        return {o.depth, ""};
    if (floatOutput(o.out))
        return {32, "the output type holds floats"};
    int bits = inputBits(o);
    if (bits == 32)
        return {32, "the input holds floats"};
    return bits == 16 ? DepthChoice{16, "the input holds 16 bits"} : DepthChoice{8, ""};
}

void setComposition(Composition &comp, Instance &instance, const RenderOptions &o)
{
    if (o.fps <= 0 || !std::isfinite(o.fps))
        throw UsageError("--fps must be above 0");
    comp.fps = o.fps;
    setPatternSize(comp, o);
    std::vector<LayerSource> sources = layerSources(o);
    for (const LayerSource &s : sources)
        if (s.index >= 0)
            instance.setCheckbox(qv::kFirstLoadLayerParam + s.index, true);
    loadStillLayers(comp, sources);
    if (o.input.empty() || !isFramePattern(o.input))
        comp.sharedInput();  /* the test pattern or the input made once, shared by every frame */
}

// The frames --frames or --time names, at --fps.
std::vector<BatchFrame> frameList(const RenderOptions &o)
{
    if (!o.time.empty() && !o.frames.empty())
        throw UsageError("--time and --frames exclude each other");
    if (o.frames.empty()) {
        double seconds = o.time.empty() ? 0.0 : number(o.time, "--time");
        return {{std::lround(seconds * o.fps), secondsTime(seconds, o.fps)}};
    }
    std::vector<BatchFrame> list;
    try {
        for (long n : parseFrameList(o.frames))
            list.push_back({n, frameTime(n, o.fps)});
    } catch (const std::invalid_argument &e) {
        throw UsageError(e.what());
    }
    return list;
}

// The output and thread options, for a render of `count` frames.
void checkOutputOptions(const RenderOptions &o, std::size_t count)
{
    if (count > 1 && o.out != "-" && !isFramePattern(o.out))
        throw UsageError("--frames needs an output name holding #### or %04d for the frame number");
    if (o.out == "-" && os::isTerminal(1))
        throw UsageError("--out -: standard output is a terminal; pipe it into an encoder or a file");
    if (o.out != "-") {
        try {
            checkOutputName(o.out);
        } catch (const std::runtime_error &e) {
            throw UsageError(std::string("--out ") + e.what());
        }
    }
    if (o.threads < 1 || o.threads > 64)
        throw UsageError("--threads must be 1 to 64");
}

std::vector<BatchFrame> frames(const RenderOptions &o)
{
    std::vector<BatchFrame> list = frameList(o);
    checkOutputOptions(o, list.size());
    return list;
}

// The log window's lines as the user reads them, newest on top.
void printDebugLog()
{
    std::vector<std::string> lines = scriptEngine().strings("typeof __QUORVEL_DEBUG === 'object' ? __QUORVEL_DEBUG.logs : []");
    std::fprintf(stderr, "debug log (%zu entries, newest first):\n", lines.size());
    for (const std::string &line : lines)
        std::fprintf(stderr, "%s\n", terminalText(line).c_str());
}

qv::Language renderedLanguage(Instance &instance)
{
    return qv::languageOfPopup(instance.param(qv::kLanguageParam).u.pd.value);
}

// The status of a batch: what ended it, else the worst of its frames.
int batchStatus(const BatchReport &report)
{
    if (report.noGl)
        return kExitBadInput;  /* nothing rendered: the machine, not the code, is at fault */
    if (report.interrupted)
        return interruptStatus();
    return report.inputFailed ? kExitBadInput : report.renderFailed ? kExitFailed : kExitDone;
}

BatchSettings batchSettings(Instance &instance, const RenderOptions &o, const DepthChoice &depth)
{
    qv::Language language = renderedLanguage(instance);
    BatchSettings settings;
    settings.threads = o.threads;
    settings.failFast = o.failFast;
    settings.compiled = language == qv::Language::Glsl || language == qv::Language::Shadertoy;
    settings.asGlsl = language == qv::Language::Glsl;
    settings.asLua = language == qv::Language::Lua;
    settings.code = instance.arbitraryText(qv::kCodeParam);
    settings.codeFile = o.code;
    settings.quiet = !o.frames.empty();
    settings.frameRange = !o.frames.empty();
    settings.depthReason = depth.reason;
    return settings;
}

// After a frame range or an interrupted render: what was written, which
// frames failed, and what stopped it.
void printSummary(const BatchReport &report, const RenderOptions &o, std::size_t total, const Composition &comp,
                  const DepthChoice &depth, bool toStdout)
{
    if (report.noGl)
        return;
    if (!o.frames.empty() || report.interrupted)
        std::fprintf(toStdout ? stderr : stdout, "wrote %zu frame%s%s%s (%d bits%s%s)\n", report.written,
                     report.written == 1 ? "" : "s", toStdout ? "" : " to ", toStdout ? " to standard output" : o.out.c_str(),
                     comp.depth, depth.reason.empty() ? "" : ": ", depth.reason.c_str());
    std::fflush(stdout);
    if (!report.failedFrames.empty() && total > 1)
        std::fprintf(stderr, "qvhost render: %zu of %zu frames failed: %s\n", report.failedFrames.size(), total,
                     frameRanges(report.failedFrames).c_str());
}

int renderAll(Instance &instance, Composition &comp, const RenderOptions &o, const std::vector<BatchFrame> &list,
              const DepthChoice &depth, FrameOutput &output)
{
    CommandRunner run = [&](PF_Cmd cmd, void *extra, PF_InData &in) { return instance.command(cmd, extra, in); };
    std::vector<LayerSource> sources = layerSources(o);
    LayerLoader load = [&](Composition &c, long number) { loadLayers(c, sources, number); };
    BatchSettings settings = batchSettings(instance, o, depth);
    installInterruptAbort();
    host().renderEngine = o.renderEngine;  /* from the first frame on: setting up the instance had a user */
    if (o.abortAfter >= 0)
        abortAfter(o.abortAfter);  /* counted from the first frame's start */
    BatchReport report = renderBatch(comp, run, list, settings, load, output);
    printSummary(report, o, list.size(), comp, depth, output.toStdout());
    if (o.debug)
        printDebugLog();
    if (report.interrupted && !report.noGl)
        std::fprintf(stderr, "qvhost render: interrupted by %s\n", signalName(interruptStatus()));
    return batchStatus(report);
}

std::unique_ptr<Instance> makeInstance(CliSession &session, const RenderOptions &o)
{
    return o.project.empty() ? Instance::create(session.params()) : session.loadProject(o.project);
}

// The instance as the options make it: the project's (or a new one), then the
// layers, the code with its language, the values and "Debug", in the order a
// user would set them; saved when asked before any frame is rendered. Then, for
// the render only, "Debug" is ticked so that the plug-in's messages reach the
// host's log window, where qvhost learns of failures.
std::unique_ptr<Instance> buildInstance(CliSession &session, Composition &comp, const RenderOptions &o)
{
    host().allowScriptAccess = o.allowScriptAccess;
    if (o.allowScriptAccess)
        installScriptEngine();  /* the engine answers the plug-in's question for the preference */
    std::unique_ptr<Instance> instance = makeInstance(session, o);
    setSettings(*instance, o);
    setComposition(comp, *instance, o);
    instance->setLayerSize(comp.width, comp.height);  /* where the code's point defaults land */
    installScriptEngine();
    enterCode(*instance, o);
    setBank(*instance, o);
    if (o.debug)
        tickDebug(*instance);  /* the log window opens, with notes on the code's @param lines */
    if (!o.saveProject.empty())
        saveProject(o.saveProject, *instance);
    listenToDebugLog();
    if (!o.debug && !o.renderEngine)
        tickDebug(*instance);  /* a render engine reports through the render's errors, with no window */
    return instance;
}

// Global setup and parameter setup, the instance, the frames; the instance
// goes before the session's parameter declaration and global setdown.
int renderSession(const RenderOptions &o, const std::vector<BatchFrame> &list, const DepthChoice &depth,
                  FrameOutput &output)
{
    std::unique_ptr<CliSession> session = CliSession::open(o.plugin.empty() ? defaultPluginPath() : o.plugin);
    Composition comp;
    comp.depth = depth.depth;
    std::unique_ptr<Instance> instance = buildInstance(*session, comp, o);
    return renderAll(*instance, comp, o, list, depth, output);
}

// The output is set up before the plug-in loads, so that nothing it prints
// reaches the frames on standard output.
int runRender(const RenderOptions &o)
{
    std::vector<BatchFrame> list = frames(o);
    DepthChoice depth = chooseDepth(o);
    FrameOutput output(o.out, depth.depth, o.exrHalf);
    return renderSession(o, list, depth, output);
}

} // namespace

void addInstanceOptions(CLI::App *cmd, RenderOptions &o)
{
    cmd->add_option("--plugin", o.plugin, "Plug-in library (default: Quorvel.aex beside qvhost)");
    cmd->add_option("--code", o.code, "File holding the code (default: the stored default code)");
    cmd->add_option("--language", o.language, nameList(kLanguageNames) + ", as the Language popup");
    cmd->add_option("--input", o.input, "Input layer: an image file (PNG, TIFF, EXR, JPEG, DPX, ...) or a frame pattern");
    cmd->add_option("--size", o.size, "WxH of the built-in test pattern, without --input (default 1920x1080)");
    cmd->add_option("--layer", o.layers, "N=FILE, N=PATTERN or N=input: layer N, with its Load layer switch on");
    cmd->add_option("--depth", o.depth, "Bits per channel: 8, 16 or 32 (default: follows the input and output types)");
    cmd->add_option("--fps", o.fps, "Composition frame rate (default 24)");
    for (const qv::BankKindInfo &info : qv::kBankKinds)
        if (info.components > 0)  /* layers: --layer */
            cmd->add_option(std::string("--") + info.name, o.bank[static_cast<int>(info.kind)],
                            std::string("N=") + info.valueForm);
    cmd->add_option("--param", o.named, "NAME=VALUE: the member an @param line of the code names or labels NAME, "
                    "VALUE as for its kind");
    cmd->add_option("--wrap-u", o.wrapU, nameList(kWrapNames));
    cmd->add_option("--wrap-v", o.wrapV, nameList(kWrapNames));
    cmd->add_option("--mag", o.mag, nameList(kFilterNames));
    cmd->add_option("--min", o.min, nameList(kFilterNames));
    cmd->add_option("--project", o.project, "Render the instance saved in FILE");
    cmd->add_flag("--allow-script-access", o.allowScriptAccess,
                  "Turn on the host's preference that lets scripts write files and access the network");
}

std::unique_ptr<Instance> buildRenderInstance(CliSession &session, Composition &comp, const RenderOptions &o)
{
    comp.depth = chooseDepth(o).depth;
    return buildInstance(session, comp, o);
}

void reloadLayers(Composition &comp, const RenderOptions &o, long number, bool everything)
{
    std::vector<LayerSource> sources = layerSources(o);
    if (everything)
        loadStillLayers(comp, sources);
    loadLayers(comp, sources, number);
}

std::vector<std::string> layerFiles(const RenderOptions &o)
{
    std::vector<std::string> files;
    for (const LayerSource &s : layerSources(o))
        if (!s.isInput() && !s.perFrame())
            files.push_back(s.name);
    return files;
}

void addRenderCommand(CLI::App &app, int &status)
{
    auto o = std::make_shared<RenderOptions>();
    CLI::App *cmd = app.add_subcommand("render", "Render frames of the effect to image files");
    addInstanceOptions(cmd, *o);
    cmd->add_option("--time", o->time, "Time of the frame in seconds (default 0)");
    cmd->add_option("--frames", o->frames, "N: the first N frames (0 to N-1); A-B, A-B:STEP, or a list of those "
                    "(1-10,20-20,30-40:2): those frames; at --fps, output name with #### or %04d");
    cmd->add_option("--save-project", o->saveProject, "Save the instance built from the options");
    cmd->add_flag("--debug", o->debug, "Tick Debug (the log window opens) and print the log to standard error");
    cmd->add_option("--threads", o->threads, "Render frames on N threads (default 1)");
    cmd->add_option("--abort-after", o->abortAfter, "SECONDS: the host asks the render to stop after that time");
    cmd->add_flag("--render-engine", o->renderEngine,
                  "Act as the host's command-line renderer: no user interface, a dialog the render opens fails "
                  "the frame, failures reach the render log (standard error)");
    cmd->add_flag("--fail-fast", o->failFast, "Stop at the first frame that fails");
    cmd->add_flag("--exr-half", o->exrHalf, "Write .exr files with half floats (default: 32-bit floats)");
    cmd->add_option("--out", o->out, "Output: image file by extension, frame pattern, or - for raw RGBA on standard output")->required();
    cmd->callback([o, &status] { status = runRender(*o); });
}

} // namespace qvh
