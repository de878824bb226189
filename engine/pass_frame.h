// What one GL pass reads: the frame's buffers and size, the parameter bank's
// values and the sampler state. The engine sees the host only through
// PF_EffectWorld and the stop callback below.
#pragma once

#include "model/param_bank.h"
#include "sdk/ae_sdk.h"

#include <cstdint>

namespace qv {

// Parameter values at the frame's time, as doubles; a new snapshot is all zeros.
struct ParamSnapshot {
    double sliders[kBankSize] = {};
    double angles[kBankSize] = {};        // degrees
    double points[kBankSize][2] = {};     // x, y
    double points3d[kBankSize][3] = {};   // x, y, z
    double checkboxes[kBankSize] = {};    // 1.0 or 0.0
    double colors[kBankSize][4] = {};     // red, green, blue, alpha in 0..1
};

// The numbers of one member of a kind that has them (every kind but layers):
// its kind's components, a colour's alpha after them.
inline const double *bankValues(const ParamSnapshot &p, BankKind kind, int member)
{
    switch (kind) {
    case BankKind::Slider: return &p.sliders[member];
    case BankKind::Angle: return &p.angles[member];
    case BankKind::Checkbox: return &p.checkboxes[member];
    case BankKind::Point: return p.points[member];
    case BankKind::Point3D: return p.points3d[member];
    case BankKind::Color: return p.colors[member];
    case BankKind::Layer: break;
    }
    return nullptr;
}

inline double *bankValues(ParamSnapshot &p, BankKind kind, int member)
{
    return const_cast<double *>(bankValues(static_cast<const ParamSnapshot &>(p), kind, member));
}

// Asks whoever started the pass whether to stop; null asks nobody.
struct StopCheck {
    bool (*shouldStop)(void *context) = nullptr;
    void *context = nullptr;
    bool operator()() const { return shouldStop && shouldStop(context); }
};

struct NamedUniforms;
// One layer's own sampler state, in place of the pass's popups (a multipass
// Shadertoy channel's filter and wrap).
struct LayerSampler {
    bool own = false;
    int32_t wrap = 0;    // a WrapMode, for u and v
    int32_t filter = 0;  // a FilterMode, magnifying and minifying
};

struct PassFrame {
    int16_t depth = 8;                  // bits per channel: 8, 16 or 32
    int16_t bytesPerPixel = 0;          // depth / 2
    const ParamSnapshot *params = nullptr;
    PF_EffectWorld *layerWorlds[kBankSize] = {};
    PF_EffectWorld *outputWorld = nullptr;
    PF_EffectWorld *inputWorld = nullptr;
    int64_t width = 2;
    int64_t height = 2;
    double time = 0;
    int32_t wrapU = 0, wrapV = 0;          // a WrapMode (engine/sampler_modes.h)
    int32_t magFilter = 0, minFilter = 0;  // a FilterMode
    uint16_t mipmappedLayers = 0;          // bit n: layer n gets mipmaps (it is sampled with a level)
    LayerSampler layerSamplers[kBankSize];
    double fps = 0;
    uint8_t useOutputAsInput = 0;
    uint8_t keepsFloatAlpha = 0;  // at 32 bits, alpha written as the pass made it (a feedback buffer), not clamped
    StopCheck stop;
    NamedUniforms *named = nullptr;  // the pass's own uniforms by name (engine/named_uniforms.h); null: none
};

} // namespace qv
