// The Shadertoy website's JSON export (the API's Shader object, bare or as
// {"Shader": ...}) as Quorvel's multipass Shadertoy code: "// @pass" markers
// and "// @channel" lines (translate/shadertoy_passes.h). Inputs the code
// cannot have are refused by a message naming the pass and the channel.
#pragma once

#include <string>

namespace qvh {

struct ShadertoyImport {
    bool ok = false;
    std::string code;   // when ok
    std::string error;  // when not
    std::string notes;  // what was mapped and how, one line each (keyboard, textures)
};

ShadertoyImport importShadertoyJson(const std::string &json);

} // namespace qvh
