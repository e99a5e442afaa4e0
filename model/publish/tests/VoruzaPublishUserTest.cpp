#include "model/publish/VoruzaPublishUser.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "model/publish/testing/RecordingUserService.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class VoruzaPublishUserTest : public ::testing::Test {
protected:
    void TearDown() override { VoruzaPublishUserService::setShared(nullptr); }

    ns::testing::ManualClockScope clock;
};

TEST_F(VoruzaPublishUserTest, TheIdentifierIsOneEscapedSegmentOfTheUserPath)
{
    const struct {
        const char* identifier;
        const char* path;
    } cases[] = {
        {"12345", "/v2/users/12345"},
        {"jo smith", "/v2/users/jo%20smith"},
        {"a/../b?x=1#y", "/v2/users/a%2F..%2Fb%3Fx=1%23y"},
        {"zo\xc3\xab", "/v2/users/zo%C3%AB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoruzaPublishUser::userPathWithIdentifier(c.identifier), c.path) << c.identifier;
}

TEST_F(VoruzaPublishUserTest, ALookupAsksTheServiceAndAnswersOnTheMainThread)
{
    auto service = publish_testing::RecordingUserService::install();
    std::shared_ptr<VoruzaPublishNetworkResponse> answer;
    std::thread::id answeredOn;
    VoruzaPublishUser::userWithIdentifier("jo smith", [&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) {
        answer = r;
        answeredOn = std::this_thread::get_id();
    });
    ASSERT_EQ(service->pendingUsers.size(), 1u);
    EXPECT_EQ(service->pendingUsers[0].key, "/v2/users/jo%20smith");

    // The client answers from its own thread.
    auto user = VoruzaPublishUser::create();
    user->displayName = "Jo";
    auto response = std::make_shared<VoruzaPublishNetworkResponse>();
    response->result = VoruzaPublishResult(user);
    std::thread([&] {
        service->pendingUsers[0].done(response);
        ns::testing::wakeMain();
    }).join();
    EXPECT_FALSE(answer) << "not before the main loop turns";
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answer != nullptr; }));
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(answer->result.model(), user);
}

TEST_F(VoruzaPublishUserTest, DotSegmentsEmptyIdentifiersAndNoClientAnswerEmpty)
{
    auto service = publish_testing::RecordingUserService::install();
    int answers = 0;
    for (const char* identifier : {"", ".", ".."})
        VoruzaPublishUser::userWithIdentifier(identifier, [&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) {
            ASSERT_TRUE(r);
            EXPECT_FALSE(r->result);
            EXPECT_FALSE(r->error);
            ++answers;
        });
    EXPECT_TRUE(service->pendingUsers.empty());

    VoruzaPublishUserService::setShared(nullptr);
    VoruzaPublishUser::userWithIdentifier("jo", [&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) {
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->result);
        ++answers;
    });
    EXPECT_EQ(answers, 0) << "answers come on a later turn";
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return answers == 4; }));
}

} // namespace
