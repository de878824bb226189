// The suites the simulator offers, each implemented in a file of its own that
// defines register<Name>(SuiteRegistry &). A new suite file is one row here:
// the declarations and the registration both come from this list.
#include "testhost/host/suite_registry.h"

#define QVH_SUITE_FILES(X)                                                                                   \
    X(UtilitySuites)                                                                                         \
    X(MemorySuite)                                                                                           \
    X(PfSuites)                                                                                              \
    X(PfInterfaceSuite)                                                                                      \
    X(LayerSuite)                                                                                            \
    X(CompSuite)                                                                                             \
    X(ParamUtilsSuite)                                                                                       \
    X(EffectSuite)                                                                                           \
    X(StreamSuite)                                                                                           \
    X(AppSuite)                                                                                              \
    X(DynamicStreamSuite)

namespace qvh {

#define QVH_DECLARE_SUITE_FILE(name) void register##name(SuiteRegistry &registry);
QVH_SUITE_FILES(QVH_DECLARE_SUITE_FILE)
#undef QVH_DECLARE_SUITE_FILE

void registerStandardSuites(SuiteRegistry &registry)
{
    using Register = void (*)(SuiteRegistry &);
#define QVH_SUITE_FILE_ENTRY(name) register##name,
    static constexpr Register kSuiteFiles[] = {QVH_SUITE_FILES(QVH_SUITE_FILE_ENTRY)};
#undef QVH_SUITE_FILE_ENTRY
    for (Register add : kSuiteFiles)
        add(registry);
}

} // namespace qvh
