/*
 * Loads an effect plug-in for a command-line host, sets it up, and drives and prints its
 * parameters. CliSession::open loads the plug-in, builds the Effect on it, runs global setup, then
 * declares the parameters. The destructor undoes this in reverse, dropping the parameters before
 * global setdown. Project loading and saving rewrap project errors as InputError or RunError. The
 * value formatters turn a parameter's numbers into panel-style text by unit and type. The
 * language, code and Debug helpers each set a parameter, report it as a user change, and throw
 * RunError if the plug-in returns an error.
 */
#include "testhost/qvhost/cli_support.h"

#include "base/param_indices.h"
#include "base/popup_codes.h"
#include "testhost/host/param_values.h"
#include "testhost/os/os.h"
#include "testhost/os/terminal_text.h"
#include "testhost/project/project_file.h"
#include "testhost/qvhost/cli_errors.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace qvh {
namespace {

// Prints at most ten significant digits, so 0.1 + 0.2 shows as "0.3" rather than its full binary
// expansion.
std::string number(double v)
{
    std::ostringstream text;
    text.precision(10);
    text << v;
    return text.str();
}

// PF_Fixed is 16.16 fixed point, so dividing by 65536 gives the real value: 98304 becomes "1.5".
std::string fixedNumber(PF_Fixed v) { return number(v / 65536.0); }

// Item `choice` (from 1) of a popup's "a|b|c" list.
std::string popupItem(const PF_PopupDef &p, A_long choice)
{
    std::string items = p.u.namesptr ? p.u.namesptr : "";
    std::size_t start = 0;
    // Skips choice - 1 separators. For "a|b|c" and choice 3, start goes to 2 and then to 4. If the
    // list runs out first, find gives npos, the loop stops, and the result is "?".
    for (A_long i = 1; i < choice && start != std::string::npos; ++i) {
        start = items.find('|', start);
        start = start == std::string::npos ? start : start + 1;
    }
    if (choice < 1 || start == std::string::npos)
        return "?";
    // When no '|' follows, find returns npos, so the length npos - start takes the rest of the
    // string.
    return items.substr(start, items.find('|', start) - start);
}

// One number of a value as the panel shows it.
std::string shownNumber(ValueUnit unit, double n)
{
    switch (unit) {
    case ValueUnit::Real: return number(n);
    case ValueUnit::Fixed: return fixedNumber(static_cast<PF_Fixed>(n));
    case ValueUnit::Flag: return n != 0 ? "on" : "off";
    // Integer and Channel fall through to the whole-number text below, as does any unit not
    // listed.
    case ValueUnit::Integer: case ValueUnit::Channel: break;
    }
    return std::to_string(static_cast<A_long>(n));
}

// A value's numbers as the panel shows them: one alone, more as "(a, b)".
std::string shownNumbers(PF_ParamType type, const std::vector<double> &numbers)
{
    std::string text;
    for (double n : numbers)
        text += (text.empty() ? "" : ", ") + shownNumber(valueUnitOf(type), n);
    // One number gives "5", two give "(1.5, 2)", and an empty list gives "()".
    return numbers.size() == 1 ? text : "(" + text + ")";
}

// The system's loader would search its library path for a bare name.
std::string explicitPath(const std::string &path)
{
    for (char c : path)
        if (os::isPathSeparator(c))
            return path;
    bool drive = os::isPathSeparator('\\') && path.size() > 1 && path[1] == ':';  /* "C:x.aex" on Windows */
    // A bare "fx.aex" becomes "./fx.aex", so it is opened relative to the working directory.
    return drive ? path : "./" + path;
}

// Fails, as the plug-in cannot be used, when a setup command failed.
void checkSetup(const char *what, const CommandResult &r)
{
    if (r.err)
        throw InputError(std::string(what) + " failed with error " + std::to_string(r.err) + ": " + r.message());
}

} // namespace

std::unique_ptr<Plugin> loadPlugin(const std::string &path)
{
    // Checking readability first gives a plain message for a missing file. Loader failures are
    // rewrapped with the path in front.
    if (!os::isReadable(path))
        throw InputError(path + ": cannot open the plug-in");
    try {
        return std::unique_ptr<Plugin>(new Plugin(explicitPath(path)));
    } catch (const std::runtime_error &e) {
        throw InputError(path + ": " + e.what());
    }
}

std::unique_ptr<CliSession> CliSession::open(const std::string &pluginPath)
{
    // The order matters: the Effect is built on the loaded plug-in, and parameters are declared
    // only after global setup. If a step throws, s still destroys the partial session.
    std::unique_ptr<CliSession> s(new CliSession);
    s->plugin_ = loadPlugin(pluginPath);
    s->effect_.reset(new Effect(*s->plugin_));
    checkSetup("global setup", s->effect_->globalSetup());
    s->params_.reset(new DeclaredParams(*s->effect_));
    checkSetup("parameter setup", s->params_->setup());
    return s;
}

std::unique_ptr<Instance> CliSession::loadProject(const std::string &file)
{
    std::string text = readFile(file, "project");
    try {
        return Instance::fromProject(params(), projectFromJson(text));
    } catch (const std::runtime_error &e) {  /* ProjectError, or the plug-in refusing a value */
        throw InputError(file + ": " + e.what());
    }
}

void saveProject(const std::string &file, Instance &instance)
{
    try {
        // Only ProjectError is converted here; other exceptions pass through unchanged.
        saveProjectFile(file, instance.toProject());
    } catch (const ProjectError &e) {  /* its message names the file */
        throw RunError(e.what());
    }
}

CliSession::~CliSession()
{
    params_.reset();  /* disposes the arbitrary defaults while the effect is set up */
    // Setdown runs only when the effect exists and holds global data, so a session that stopped
    // early is still torn down.
    if (effect_ && effect_->globalData())
        effect_->globalSetdown();
}

std::string quoteText(const std::string &text)
{
    std::string quoted;
    for (char c : text) {
        switch (c) {
        // Quote, backslash, newline and tab get backslash escapes, so a"b prints as "a\"b".
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\t': quoted += "\\t"; break;
        default: quoted += c;
        }
    }
    return "\"" + terminalText(quoted) + "\"";  /* the other controls escaped as everywhere else */
}

std::string formatValue(const PF_ParamDef &def, A_long layer)
{
    const PF_ParamDefUnion &u = def.u;
    // The layer number is used only for layer parameters. A popup shows its stored value and item,
    // so value 2 of "a|b|c" gives "2 (b)".
    std::vector<double> numbers = valueNumbers(def, layer);
    switch (def.param_type) {
    case PF_Param_ANGLE: return shownNumbers(def.param_type, numbers) + " degrees";
    case PF_Param_POPUP: return std::to_string(u.pd.value) + " (" + popupItem(u.pd, u.pd.value) + ")";
    case PF_Param_COLOR: return "ARGB " + shownNumbers(def.param_type, numbers);
    case PF_Param_LAYER: return layer ? "layer " + std::to_string(layer) : "none";
    case PF_Param_BUTTON: return std::string("label ") + quoteText(u.button_d.u.namesptr ? u.button_d.u.namesptr : "");
    // Types that yield no numbers show "-".
    default: return numbers.empty() ? "-" : shownNumbers(def.param_type, numbers);
    }
}

// Each name's index in its list is the code passed to popupValueOfCode, so reordering a list
// changes the popup values.
const std::vector<std::string> kLanguageNames = {"glsl", "shadertoy", "lua"};
const std::vector<std::string> kWrapNames = {"repeat", "mirror", "clamp"};
const std::vector<std::string> kFilterNames = {"linear", "nearest"};

// Joins names with '|', so {"linear", "nearest"} gives "linear|nearest" for usage messages.
std::string nameList(const std::vector<std::string> &names)
{
    std::string list;
    for (const std::string &n : names)
        list += (list.empty() ? "" : "|") + n;
    return list;
}

// Matching is exact and case-sensitive. An unknown name throws UsageError listing the valid
// choices.
A_long popupChoice(const std::string &text, const char *option, const std::vector<std::string> &names)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text == names[i])
            return qv::popupValueOfCode(static_cast<int32_t>(i));
    throw UsageError(std::string(option) + ": '" + text + "' is not one of " + nameList(names));
}

void chooseLanguage(Instance &instance, const std::string &language)
{
    A_long value = popupChoice(language, "--language", kLanguageNames);
    // When the language is already chosen, nothing is set and no change is reported to the
    // plug-in.
    if (instance.param(qv::kLanguageParam).u.pd.value == value)
        return;
    instance.setPopup(qv::kLanguageParam, value);
    CommandResult r = instance.userChangedParam(qv::kLanguageParam);
    if (r.err)
        throw RunError("choosing the language failed with error " + std::to_string(r.err) + ": " + r.message());
}

std::string formatDefault(const PF_ParamDef &def)
{
    // Formats a copy reset to its default, leaving the caller's value untouched. Layer 0 makes a
    // layer default show "none".
    PF_ParamDef dephault = def;
    setToDefault(dephault);
    std::string text = formatValue(dephault, 0);
    if (def.param_type == PF_Param_FLOAT_SLIDER) {
        const PF_FloatSliderDef &s = def.u.fs_d;
        text += " (valid " + number(s.valid_min) + " to " + number(s.valid_max) + ", slider " +
                number(s.slider_min) + " to " + number(s.slider_max) + ", precision " + std::to_string(s.precision) +
                ")";
    }
    // A popup default reads, for example, "2 (b) of 3".
    if (def.param_type == PF_Param_POPUP)
        text += " of " + std::to_string(def.u.pd.num_choices);
    return text;
}

void enterCode(Instance &instance, const std::string &code, const std::string &language)
{
    // The code is set before the change is reported, so the plug-in sees the new text. The
    // language change is reported even when no language is given.
    instance.setArbitraryText(qv::kCodeParam, code);
    if (!language.empty())
        instance.setPopup(qv::kLanguageParam, popupChoice(language, "--language", kLanguageNames));
    CommandResult r = instance.userChangedParam(qv::kLanguageParam);
    if (r.err)
        throw RunError("entering the code failed with error " + std::to_string(r.err) + ": " + r.message());
}

void tickDebug(Instance &instance)
{
    // Ticks the box and then reports it as a user edit, as the panel would.
    instance.setCheckbox(qv::kDebugParam, true);
    CommandResult r = instance.userChangedParam(qv::kDebugParam);
    if (r.err)
        throw RunError("ticking Debug failed with error " + std::to_string(r.err) + ": " + r.message());
}

} // namespace qvh
