// `ch`, `getColor`, `setColor` and `in2out`, straight on the host's
// buffers (alpha, red, green, blue per pixel) and on the ParamSnapshot.
#include "lua/pixel_functions.h"

#include "sandbox/abort_watch.h"
#include "lua/lua_check.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace qv {
namespace {

// Each kind's messages, in kBankKinds order.
struct KindMessages {
    const char *notEnough;     // fewer than name and index
    const char *dimensionRange;  // null: no dimension argument
};

// luaCh reads these by int(BankKind); a null dimensionRange means the kind takes no dimension
// argument and returns all its components, and the layer entry's notEnough is used by chLayer.
const KindMessages kKinds[kBankKindCount] = {
    {"Arguments were not enough, you should specify an index ( 0 ~ 9 ) when you want to use a value of a slider.", nullptr},
    {"Arguments were not enough, you should specify an index ( 0 ~ 9 ) when you want to use a value of an angle.", nullptr},
    {"Arguments were not enough, you should specify an index ( 0 ~ 9 ) when you want to use a value of a checkbox.", nullptr},
    {"Arguments were not enough, you should specify an index ( 0 ~ 9 ) when you want to use a value of a point.",
     "Dimension should be an integer in range 0~1."},
    {"Arguments were not enough, you should specify an index ( 0 ~ 9 ) when you want to use a value of a 3D point.",
     "Dimension should be an integer in range 0~2."},
    {"Arguments were not enough, you should specify an index ( 0 ~ 9 ) when you want to use a value of a color.",
     "Color channel should be an integer in range 0~2 (0:R, 1:G, 2:B)."},
    {"Arguments were not enough, you should specify an index of layer and the xy coordinate when you want to use a color of a layer.",
     nullptr},
};

const char kWrongName[] = "Wrong param name.";
const char kGetColorNotEnough[] =
    "Arguments were not enough, you should specify (an index of layer) and the xy coordinate when you want to use a color of a layer.";

// The kind the name argument picks (the bank's first-letters rule).
BankKind classifyName(lua_State *L, int index)
{
    std::size_t length = 0;
    const char *name = checkString(L, index, &length);
    BankKind kind = BankKind::Slider;
    // The name is passed with its length, so a Lua string holding zero bytes is compared in full
    // rather than cut at the first one.
    if (!bankKindOfLuaName(std::string_view(name, length), &kind))
        raiseMessage(L, kWrongName);
    return kind;
}

// Buffer index -2 output, -1 input, 0 to 9 the layers.
PF_EffectWorld *bufferAt(const PCData &pc, lua_Integer index)
{
    if (index == -2)
        return pc.outputWorld;
    if (index == -1)
        return pc.inputWorld;
    // Callers range-check the index to -2..9 first, so it is 0..9 here; a null layer entry is
    // handled by pixelAt.
    return pc.layerWorlds[index];
}

// The pixel at (x, y), or null when outside the frame or the buffer's own size.
char *pixelAt(const PCData &pc, const PF_EffectWorld *world, int32_t x, int32_t y)
{
    // Negative coordinates end here, including the INT32_MIN that checkCoordinate gives for values
    // that do not fit.
    if (!world || !world->data || x < 0 || y < 0)
        return nullptr;
    // A layer's buffer may be smaller than the frame, so both sizes bound the pixel.
    if (x >= pc.width || y >= pc.height || x >= world->width || y >= world->height)
        return nullptr;
    // 64-bit products keep rowbytes*y from overflowing; rowbytes can exceed width times
    // bytesPerPixel. Example: rowbytes 4096, y 3, 4 bytes per pixel, x 10 gives offset 12288+40 =
    // 12328.
    return reinterpret_cast<char *>(world->data) + int64_t(world->rowbytes) * y + int64_t(pc.bytesPerPixel) * x;
}

template <class T> void loadChannels(const char *p, double scale, double out[4])
{
    T c[4];
    std::memcpy(c, p, sizeof c);
    for (int i = 0; i < 4; ++i)
        out[i] = double(c[i]) * scale;
}

void readPixel(int depth, const char *p, double out[4])
{
    // A pixel outside the buffer, or an unhandled depth, reads as four zeros.
    out[0] = out[1] = out[2] = out[3] = 0.0;
    if (!p)
        return;
    // 8-bit channels are divided by PF_MAX_CHAN8, so 128 reads as 128/255, about 0.502; 32-bit
    // floats are passed through unscaled.
    if (depth == 8)
        loadChannels<uint8_t>(p, 1.0 / PF_MAX_CHAN8, out);
    else if (depth == 16)
        loadChannels<uint16_t>(p, 1.0 / PF_MAX_CHAN16, out);
    else if (depth == 32)
        loadChannels<float>(p, 1.0, out);
}

// Clamped to [0, 1], scaled and truncated. NaN would pass the clamp, and
// converting NaN to an integer is undefined, so it is stored as 0.
template <class T> T toChannel(double v, double scale)
{
    if (std::isnan(v))
        return 0;
    v = v > 1.0 ? 1.0 : v < 0.0 ? 0.0 : v;
    // The conversion truncates: 0.5 at 8 bits gives 127.5, stored as 127; a clamped 1.0 gives
    // exactly the channel maximum.
    return T(v * scale);
}

template <class T> void storeChannels(char *p, double scale, const double v[4])
{
    T c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = toChannel<T>(v[i], scale);
    std::memcpy(p, c, sizeof c);
}

void writePixel(int depth, char *p, const double v[4])
{
    if (depth == 8) {
        storeChannels<uint8_t>(p, PF_MAX_CHAN8, v);
    } else if (depth == 16) {
        storeChannels<uint16_t>(p, PF_MAX_CHAN16, v);
    } else if (depth == 32) {
        // At 32 bits the colour channels keep values outside 0..1 as given.
        double a = v[0] > 1.0 ? 1.0 : v[0] < 0.0 ? 0.0 : v[0];  /* only alpha is clamped */
        float c[4] = {float(a), float(v[1]), float(v[2]), float(v[3])};
        std::memcpy(p, c, sizeof c);
    }
}

// x is at xIndex and y just after it; four numbers (alpha, red, green, blue) are always pushed.
int pushPixel(lua_State *L, const PCData &pc, const PF_EffectWorld *world, int xIndex)
{
    int32_t x = checkCoordinate(L, xIndex);
    int32_t y = checkCoordinate(L, xIndex + 1);
    double v[4];
    readPixel(pc.depth, pixelAt(pc, world, x, y), v);
    for (double c : v)
        lua_pushnumber(L, c);
    return 4;
}

int chLayer(lua_State *L, const PCData &pc, int count)
{
    // A layer needs four script arguments: name, layer index, x and y.
    if (count < 4)
        raiseMessage(L, kKinds[int(BankKind::Layer)].notEnough);
    lua_Integer index = checkRange(L, 3, -2, 9, kLayerIndexRange);
    return pushPixel(L, pc, bufferAt(pc, index), 4);
}

const ParamSnapshot &snapshotOf(const PCData &pc)
{
    // Without a ParamSnapshot every bank value reads as zero.
    static const ParamSnapshot zeros;
    return pc.params ? *pc.params : zeros;
}

} // namespace

int luaCh(lua_State *L)
{
    PCData *pc = toContext(L);
    // No valid context: the call returns nothing rather than raising.
    if (!pc)
        return 0;
    BankKind kind = classifyName(L, 2);
    int count = argCount(L);
    if (kind == BankKind::Layer)
        return chLayer(L, *pc, count);
    const KindMessages &info = kKinds[int(kind)];
    const int components = bankKindOf(kind).components;  /* a colour's alpha is not reachable */
    // A count of 1 means only the name was given.
    if (count < 2)
        raiseMessage(L, info.notEnough);
    int index = int(checkRange(L, 3, 0, kBankSize - 1, kIndexRange));
    const double *values = bankValues(snapshotOf(*pc), kind, index);
    // The dimension is read only for kinds that have one and only when a third argument is
    // present: a point with index 2 and dimension 1 pushes values[1], its y; otherwise all
    // components are pushed, two for a point and three for a colour.
    if (info.dimensionRange && count >= 3) {
        lua_pushnumber(L, values[checkRange(L, 4, 0, components - 1, info.dimensionRange)]);
        return 1;
    }
    for (int i = 0; i < components; ++i)
        lua_pushnumber(L, values[i]);
    return components;
}

int luaGetColor(lua_State *L)
{
    PCData *pc = toContext(L);
    if (!pc)
        return 0;
    int count = argCount(L);
    if (count < 2)
        raiseMessage(L, kGetColorNotEnough);
    // Two arguments are x and y on the input buffer; three or more are a layer index and then x
    // and y.
    if (count == 2)
        return pushPixel(L, *pc, pc->inputWorld, 2);
    lua_Integer index = checkRange(L, 2, -2, 9, kLayerIndexRange);
    return pushPixel(L, *pc, bufferAt(*pc, index), 3);
}

int luaSetColor(lua_State *L)
{
    PCData *pc = toContext(L);
    // Fewer than six script arguments (x, y, alpha, red, green, blue) do nothing, without an
    // error.
    if (!pc || argCount(L) < 6)
        return 0;
    int32_t x = checkCoordinate(L, 2);
    int32_t y = checkCoordinate(L, 3);
    char *p = pixelAt(*pc, pc->outputWorld, x, y);
    if (!p)
        return 0;  /* outside: the colour arguments are not even looked at */
    double v[4];
    // A non-number colour argument raises only for a pixel inside the output.
    for (int i = 0; i < 4; ++i)
        v[i] = checkNumber(L, 4 + i);
    writePixel(pc->depth, p, v);
    return 0;
}

int luaIn2out(lua_State *L)
{
    constexpr int kRowsBetweenAbortChecks = 256;
    PCData *pc = toContext(L);
    if (!pc || !pc->inputWorld || !pc->outputWorld || !pc->inputWorld->data || !pc->outputWorld->data)
        return 0;
    const PF_EffectWorld &in = *pc->inputWorld;
    PF_EffectWorld &out = *pc->outputWorld;
    // Only the overlap of the two buffers is copied, one row at a time, because each buffer has
    // its own rowbytes.
    int64_t bytes = int64_t(pc->bytesPerPixel) * (in.width < out.width ? in.width : out.width);
    int32_t rows = in.height < out.height ? in.height : out.height;
    for (int32_t y = 0; y < rows && bytes > 0; ++y) {
        // The host's cancel is checked at rows 0, 256, 512 and so on.
        if (y % kRowsBetweenAbortChecks == 0)
            checkAbort(L);
        std::memcpy(reinterpret_cast<char *>(out.data) + int64_t(out.rowbytes) * y,
                    reinterpret_cast<const char *>(in.data) + int64_t(in.rowbytes) * y, size_t(bytes));
    }
    return 0;
}

} // namespace qv
