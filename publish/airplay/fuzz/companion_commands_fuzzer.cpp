// Feeds any bytes as the application group's shared defaults file to the companion bridge's poll: the file is
// read, its command words carried out on a running slideshow, the slideshow's state written back and the words
// taken off. Unknown words, kinds and files that are no property list are skipped.
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/GroupUserDefaults.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/airplay/AirplayManager.h"
#include "publish/airplay/GXWatchPlaybackManager.h"
#include "publish/base/parts/VoruzaPublishAppGroup.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Three pages of a project, a work and an address each, answered at once, so the words have steps to take. The
// pictures are asked of a closed loopback port: nothing is looked up or fetched.
struct Pages : AirplayManagerDataSource {
    void loadAirplayContentAtPage(long page, Completion completion) override
    {
        auto project = std::make_shared<VoruzaPublishProject>();
        project->projectId = ns::Value(std::int64_t(page));
        project->modules = ns::Array::create();
        for (int i = 0; i < 3; ++i) {
            auto module = ns::Dictionary::create();
            module->setObject(ns::Value("image"), "type");
            module->setObject(ns::Value(500), "height");
            module->setObject(ns::Value("http://127.0.0.1:9/" + std::to_string(i) + ".png"), "src");
            project->modules->addObject(ns::Value(module));
        }
        auto wip = std::make_shared<VoruzaPublishWorkInProgress>();
        wip->workInProgressId = ns::Value(std::int64_t(page));
        auto revision = std::make_shared<VoruzaPublishWIPRevision>();
        auto image = std::make_shared<VoruzaPublishImageRef>();
        image->path = "http://127.0.0.1:9/wip.png";
        image->size = {400, 300};
        revision->images.push_back(image);
        wip->revisions.push_back(revision);
        completion(std::vector<std::any>{project, wip, std::string("http://127.0.0.1:9/a.png")}, page < 3);
    }
};

std::string groupFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static ns::LogCapture quiet([](ns::LogLevel, std::string_view) {});
    // The show's fades and steps play out on a clock each input moves, so every input ends with its views settled.
    static ns::testing::ManualClockScope clock;
    char pattern[] = "/tmp/pelloc-companion-fuzz-XXXXXX";
    if (!::mkdtemp(pattern))
        std::abort();
    ns::testing::FileRoots::use(pattern);
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    ui::Screen::attach(std::make_shared<ui::Screen>());
    auto manager = AirplayManager::sharedInstance();
    // The text cover is written on the poll itself; a picture would be written from another thread meanwhile.
    manager->setDataSource(std::make_shared<Pages>());
    manager->setImageStrategy(GXAirplayImageStrategy::URLText);
    // The input's poll is run by hand, once.
    manager->watchManager()->stopPolling();
    groupFile = manager->watchManager()->sharedDefaults()->path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(groupFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto manager = AirplayManager::sharedInstance();
    manager->watchManager()->poll();
    ns::RunLoop::main().runFor(std::chrono::milliseconds(1500));
    // Whatever the file held, the poll left it a readable property list with no words waiting.
    auto defaults = ns::GroupUserDefaults::userDefaultsWithSuiteName(VoruzaPublishFolivoAppGroupID());
    const ns::Value left = ns::GroupUserDefaults::freshObjectForKey(*defaults, GXAirplayCommandsKey);
    if (left.array() && left.array()->count() != 0)
        std::abort();
    return 0;
}
