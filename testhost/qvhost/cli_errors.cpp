/*
 * Turns a failure into qvhost's message on standard error and an exit status, and reads whole
 * input files. reportError must run inside a catch block, because it rethrows the active exception
 * to sort it by type.
 */
#include "testhost/qvhost/cli_errors.h"
#include "testhost/os/os.h"
#include "testhost/os/terminal_text.h"

#include <cstdio>
#include <memory>
#include <new>

namespace qvh {

void printError(const std::string &message)
{
    std::fprintf(stderr, "qvhost: %s\n", terminalText(message).c_str());
}

int reportError()
{
    try {
        // With no exception being handled, this rethrow calls std::terminate.
        throw;
    } catch (const CliError &e) {
        printError(e.what());
        return e.status();
    } catch (const std::bad_alloc &) {
        printError("out of memory");
    } catch (const std::exception &e) {
        printError(e.what());
    } catch (...) {
        printError("an unknown failure");
    }
    return kExitFailed;
}

// Read with stdio so that a folder, which opens, fails at its first read.
std::string readFile(const std::string &path, const std::string &what)
{
    std::string notFile = os::notRegularFile(path);
    if (!notFile.empty())
        throw InputError(path + ": " + notFile + "; give the " + what + " as a file");
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(os::openFile(path, "rb"), std::fclose);
    std::string text;
    char buffer[65536];
    // Stops when fread returns 0, at end of file or on an error; a failed open leaves `in` null,
    // so the loop never runs and the check below reports it.
    for (std::size_t n; in && (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
        text.append(buffer, n);
    if (!in || std::ferror(in.get()))
        throw InputError(path + ": cannot read the " + what);
    return text;
}

} // namespace qvh
