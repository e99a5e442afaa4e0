#pragma once

#include "app/autosave/tests/AutoSaveTestSupport.h"

#include "analytics/testing/RVQMobileRecorder.h"
#include "app/analytics/AnalyticService.h"
#include "app/page/PageRendition.h"
#include "app/page/PageRenditionManager.h"
#include "app/pagecommands/SavePageTask.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/operators/pen/PenStroker.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKModelTaskQueue.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <fstream>
#include <sstream>

namespace page_testing {

using namespace autosave_testing;

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a responder was told.
struct Answer {
    int results = 0;
    ns::ErrorPtr fault;
    TWKCommandResponderPtr responder()
    {
        return TWKCommandResponder::withResult([this](const std::any&) { ++results; },
                                               [this](const ns::ErrorPtr& error) { fault = error; });
    }
};

// The page store with the started autosave manager, a recording analytics client and the GPU targets.
class PageTaskTest : public autosave_testing::PageStoreTest {
protected:
    void SetUp() override
    {
        autosave_testing::PageStoreTest::SetUp();
        model->setPageRenditions(PageRenditionManager::create());
        ASSERT_TRUE(artwork::ZintelPellocLibraryInitializer::initializePellocLibrary());
        // The pens as the settings configure them at start-up.
        renderer::PenStroker::configure(0, renderer::PenParameters::default_pen());
        renderer::PenStroker::configure(1, renderer::PenParameters::default_pen2());
        analytics = std::make_shared<RVQMobileRecorder>();
        RVQMobile::setClient(analytics);
        ns::testing::SharedInstance<AnalyticService>::drop();
        manager = AutoSaveManager::create();
        AutoSaveManager::setInstance(manager);
        manager->start();
    }
    void TearDown() override
    {
        // A task may still be on the process's queue after its answer came; the next test starts with none.
        auto queue = TWKModelTaskQueue::mainQueue();
        queue->waitUntilAllTasksAreFinished();
        EXPECT_TRUE(queue->tasks().empty()) << "a task of this test never finished";
        RVQMobile::setClient(nullptr);
        manager = nullptr;
        autosave_testing::PageStoreTest::TearDown();
    }

    // Runs a save of the contents to its end; what the responder was told.
    Answer save(const std::shared_ptr<PageContents>& contents, bool closing = true, bool recovering = false)
    {
        Answer answer;
        auto task = SavePageTask::initForPage(contents, nullptr, answer.responder());
        task->setClosing(closing);
        task->setRecovering(recovering);
        task->runToCompletion();
        return answer;
    }

    // The workflow events sent, as "<type>/<action>", with their data.
    std::vector<std::pair<std::string, ns::DictionaryPtr>> workflows() const
    {
        std::vector<std::pair<std::string, ns::DictionaryPtr>> events;
        for (const auto& call : analytics->calls())
            if (call.data && call.data->containsKey("rvq.mobile.event.action"))
                events.emplace_back(call.data->objectForKey("rvq.mobile.event.type").stringOr() + "/" +
                                        call.data->objectForKey("rvq.mobile.event.action").stringOr(),
                                    call.data);
        return events;
    }
    int countWorkflows(const std::string& name) const
    {
        int n = 0;
        for (const auto& [event, data] : workflows())
            n += event == name;
        return n;
    }

    std::optional<std::string> componentFile(const std::string& name) const
    {
        auto component = page->getComponent(name);
        return component ? component->filePath() : std::nullopt;
    }

    std::shared_ptr<RVQMobileRecorder> analytics;
    std::shared_ptr<AutoSaveManager> manager;
};

} // namespace page_testing
