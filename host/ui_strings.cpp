/*
 * Keeps every UI string in one table of fixed slots, indexed by UIStringId, and hands each out by
 * number.
 */
#include "host/ui_strings.h"

namespace qv {
namespace {

// Entries must stay in the enum's order; entry 0 is the empty text that kStrNone and out-of-range
// numbers get.
const char kStrings[kStrCount][kUIStringSlot] = {
    "",
    "Quorvel",
    "Quorvel by Tessmar: an effect that runs your own GLSL or Lua code on every frame.",
    "World rule",
    "Edit",
    "Debug",
    "Language",
    "Advanced",
    "GLSL (GPU)",
    "shadertoy.com",
    "Lua (CPU & GPU)",
    "Wrap u sampler",
    "Wrap v sampler",
    "Repeat",
    "Mirrored repeat",
    "Clamp to edge",
    "Magnify sampler",
    "Minify sampler",
    "Linear interpolation",
    "Nearest pixel",
    "Parameters",
    "Reset all parameters",
    "Reset",
};

} // namespace

const char *getUIString(int id)
{
    // For example, -1 or kStrCount (23) both fall back to the empty entry 0.
    return id > 0 && id < kStrCount ? kStrings[id] : kStrings[kStrNone];
}

} // namespace qv
