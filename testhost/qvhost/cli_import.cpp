// qvhost import shadertoy: the website's JSON export as Quorvel's code.
#include "testhost/qvhost/cli.h"
#include "testhost/qvhost/cli_errors.h"
#include "testhost/qvhost/shadertoy_import.h"
#include "testhost/os/atomic_file.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace qvh {
namespace {

struct ImportOptions {
    std::string file;
    std::string out;  // "" prints the code
};

void writeCode(const std::string &path, const std::string &code)
{
    // The lambda writes to the temporary path it is given; a failed flush throws
    // std::runtime_error, which runImport turns into a RunError.
    writeAtomically(path, [&code](const std::string &temporary) {
        std::ofstream f(temporary, std::ios::binary);
        f.write(code.data(), static_cast<std::streamsize>(code.size()));
        if (!f.flush())
            throw std::runtime_error("cannot write " + temporary);
    });
}

int runImport(const ImportOptions &o)
{
    ShadertoyImport imported = importShadertoyJson(readFile(o.file, "Shadertoy export"));
    // A conversion failure counts as the input's fault: InputError, with the file named first.
    if (!imported.ok)
        throw InputError(o.file + ": " + imported.error);
    // Notes go to standard error so that standard output, when --out is left out, carries the code
    // alone.
    std::fputs(imported.notes.c_str(), stderr);
    if (o.out.empty()) {
        std::fputs(imported.code.c_str(), stdout);
        return kExitDone;
    }
    try {
        writeCode(o.out, imported.code);
    } catch (const std::runtime_error &e) {
        throw RunError(e.what());
    }
    return kExitDone;
}

} // namespace

void addImportCommand(CLI::App &app, int &status)
{
    // The options live in a shared_ptr the callback holds, because CLI11 writes parsed values into
    // them after this function has returned.
    auto o = std::make_shared<ImportOptions>();
    CLI::App *import = app.add_subcommand("import", "Bring code in from elsewhere");
    import->require_subcommand(1);
    CLI::App *shadertoy = import->add_subcommand("shadertoy", "A Shadertoy website JSON export as multipass code");
    shadertoy->add_option("file", o->file, "The export (.json)")->required();
    shadertoy->add_option("--out", o->out, "Code file to write (the code goes to standard output without it)");
    // `status` is captured by reference, so the caller's int must outlive the parse.
    shadertoy->callback([o, &status] { status = runImport(*o); });
}

} // namespace qvh
