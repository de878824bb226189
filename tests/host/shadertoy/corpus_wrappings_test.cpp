// The corpus through the engine: which wrapping each shader compiles with,
// so the corpus keeps exercising both.
#include "common/engine_fixture.h"
#include "host/shadertoy_wrapping.h"
#include "translate/identifier_rewrite.h"
#include "common/test_paths.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary, so no line endings change, then runs the edit-time Shadertoy
// conversion on it, giving the code as the Language switch stores it.
std::string convertedFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string code = text.str();
    qv::ShadertoyTranslator(code);
    return code;
}

// A pass of the suite's engine into `frame`, as the render driver runs it.
qv::ShadertoyPass enginePass(Frame &frame)
{
    // The pass holds `frame` by reference, so it must not outlive the frame; here each is used
    // only inside the same loop turn.
    return [&frame](const std::string &source) {
        return qv::renderAndTakeErrors(EngineTest::engine(), source, &frame.ctx, true);
    };
}

TEST_F(EngineTest, CorpusCompilesWithBothWrappings)
{
    // One memory for the whole corpus: each converted code gets its own entry, looked up by its
    // text.
    qv::WrappingMemory memory;
    size_t ordinary = 0, full = 0;
    for (const auto &entry : fs::directory_iterator(testDataPath("shadertoy"))) {
        if (entry.path().extension() != ".glsl")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        Frame frame(32, 18, 8);
        frame.ctx.time = 1.25;
        std::string code = convertedFile(entry.path());
        EXPECT_EQ(qv::renderShadertoy(code, memory, enginePass(frame)).log, "");
        // After a clean render, the memory says which wrapping compiled this code; Neither or
        // NeitherFullFurther would mean no wrapping did.
        qv::WrappingMemory::Need need = memory.need(code);
        EXPECT_NE(need, qv::WrappingMemory::Need::Neither);
        EXPECT_NE(need, qv::WrappingMemory::Need::NeitherFullFurther);
        (need == qv::WrappingMemory::Need::Full ? full : ordinary) += 1;
    }
    std::cout << ordinary << " shaders compile with the ordinary wrapping, " << full << " need the full one\n";
    // Both floors keep the corpus covering each wrapping, not just one.
    EXPECT_GE(full, 15u);
    EXPECT_GE(ordinary, 15u);
}

TEST_F(EngineTest, ShadertoyExamplesNeedTheFullWrapping)
{
    qv::WrappingMemory memory;
    for (const char *name : {"clock", "orbit", "checker_tunnel", "lens"}) {
        SCOPED_TRACE(name);
        Frame frame(32, 18, 8);
        std::string code = convertedFile(fs::path(sourcePath("examples")) / (std::string(name) + ".shadertoy.glsl"));
        EXPECT_EQ(qv::renderShadertoy(code, memory, enginePass(frame)).log, "");
        // Asked with the same converted text that renderShadertoy was given, since a different
        // string would find no entry.
        EXPECT_EQ(memory.need(code), qv::WrappingMemory::Need::Full);
    }
}

} // namespace
