#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "platform/foundation/files/Bundle.h"

#include <gtest/gtest.h>

namespace {

// Every medium registers before any suite makes the GPU targets, whatever order the suites run in.
class MediaEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static artwork::ZintelPellocLibraryInitializer media(true);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        artwork::ZintelPellocLibraryInitializer::requireAquarell();
        ns::Bundle::setMainBundlePath("");
    }
};

[[maybe_unused]] ::testing::Environment* const media = ::testing::AddGlobalTestEnvironment(new MediaEnvironment);

} // namespace
