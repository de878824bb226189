// Internal: an engine's linked programs kept by their exact vertex and
// fragment source, so a shader seen again is not compiled again. Small and
// bounded: the least recently used goes first. A source that failed keeps
// its messages, which every later pass of it queues again.
#pragma once

#include "engine/pass_result.h"
#include "model/param_bank.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Where each uniform the engine sets lives in one program; -1 for one the
// program does not use (GL ignores a set there).
struct UniformLocations {
    std::array<int, kBankKindCount> bank = unused<kBankKindCount>();  // by BankKind; the layers' samplers
    int time = -1, width = -1, height = -1, origin = -1, resolution = -1, fps = -1;
    int layerResolution = -1, inLayer = -1, outLayer = -1;

    template <std::size_t N>
    static constexpr std::array<int, N> unused()
    {
        std::array<int, N> none{};
        for (int &at : none)
            at = -1;
        return none;
    }
};

// One active uniform as the linked program lists it ("[0]" taken off an array's name).
struct ActiveUniform {
    std::string name;
    unsigned type = 0;  // a GLenum
    int size = 1;       // elements; above 1 for an array
    int location = -1;
};

struct CachedProgram {
    std::string vertexSource;
    std::string fragmentSource;
    unsigned program = 0;               // 0 for a source that failed
    PassResult built = PassResult::Ran; // or CompileFailed, LinkFailed
    std::vector<std::string> messages;  // what its compile and link queued
    UniformLocations locations;         // looked up once, when it linked
    std::vector<ActiveUniform> active;  // likewise
    int64_t piecePixels = 0;            // the piece size its last pass ended on; 0 before one
    uint64_t lastUse = 0;
};

struct ProgramCache {
    static constexpr size_t kCapacity = 8;
    std::vector<CachedProgram> entries;
    uint64_t clock = 0;
    uint64_t built = 0;  // programs compiled over the cache's life: a test sees a source reused
};

// The entry for these sources, marked as just used; null when absent.
CachedProgram *findProgram(ProgramCache &cache, const std::string &vertex, const std::string &fragment);

// Stores an entry, deleting the least recently used program past the bound.
void keepProgram(ProgramCache &cache, CachedProgram entry);

// Deletes every program (in the context current now) and empties the cache.
void deletePrograms(ProgramCache &cache);

// Empties the cache without a GL call: its context is gone.
void forgetPrograms(ProgramCache &cache);

} // namespace qv
