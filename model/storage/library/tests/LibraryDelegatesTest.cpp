/*
 * Checks how several delegates share one library manager: how their startup options merge, how the
 * manager answers questions on their behalf, and how messages reach them. The merge is tested
 * alone, through a static call and a table; the other tests register RecordingDelegate objects
 * with the fixture's manager and read back its answers or the lines each delegate logged.
 * Registration is the state they share, so each of those tests takes its live delegates out again
 * before it ends.
 */
#include "ManagerTestSupport.h"

using namespace librarytest;

namespace {

using Options = VoruzaLibraryDelegateStartupOptions;
using Types = std::vector<std::string>;
using Sizes = VoruzaLibraryRenditionSizes;

// Only the interval must be given. A list left at nullopt means the delegate has none, which is
// not the same as an empty list: the merge table expects nullopt for the first and an empty list
// for the second.
Options options(double interval, std::int64_t policy = 0, std::optional<Types> types = std::nullopt,
                std::optional<Types> contentTypes = std::nullopt, std::optional<Sizes> sizes = std::nullopt)
{
    Options o;
    o.setAutoSyncInterval(interval);
    o.setAutoDownloadPolicy(policy);
    o.setElementTypesFilter(std::move(types));
    o.setAutoDownloadContentTypes(std::move(contentTypes));
    o.setRenditionSizes(std::move(sizes));
    return o;
}

// The order of delegates shows in the result: types {color}, none, {theme, color} merge to {color,
// theme}, first seen first, with the repeat dropped. For sizes, a type's own come before those
// under *: image {128} and * {64} give {128, 64}, and brush, named by the other delegate, still
// gains the 64.
TEST(LibraryStartupOptionsTest, MergeTable)
{
    const std::string color = VoruzaDesignLibraryColorElementType;
    const std::string theme = VoruzaDesignLibraryColorThemeElementType;
    const std::string image = VoruzaDesignLibraryImageElementType;
    const std::string brush = VoruzaDesignLibraryBrushElementType;
    struct Case {
        const char* what;
        std::vector<Options> all;
        double interval;
        std::int64_t policy;
        std::optional<Types> types;
        std::optional<Types> contentTypes;
        std::optional<Sizes> sizes;
    } cases[] = {
        {"no delegate", {}, 60, 0, std::nullopt, std::nullopt, std::nullopt},
        {"the shorter period wins", {options(300), options(120)}, 120, 0, std::nullopt, std::nullopt, std::nullopt},
        {"never below a minute", {options(10)}, 60, 0, std::nullopt, std::nullopt, std::nullopt},
        {"types unioned once each, a delegate without a list adds nothing",
         {options(60, 0, Types{color}), options(60), options(60, 0, Types{theme, color})},
         60,
         0,
         Types{color, theme},
         std::nullopt,
         std::nullopt},
        {"an empty list narrows nothing", {options(60, 0, Types{})}, 60, 0, Types{}, std::nullopt, std::nullopt},
        {"content types dropped while every policy is 0",
         {options(60, 0, std::nullopt, Types{"image/png"}), options(60, 0, std::nullopt, Types{"image/jpeg"})},
         60,
         0,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"content types kept under the largest policy",
         {options(60, 2, std::nullopt, Types{"image/png"}), options(60, -1, std::nullopt, Types{"image/jpeg"})},
         60,
         2,
         std::nullopt,
         Types{"image/png", "image/jpeg"},
         std::nullopt},
        {"sizes under * go to every type",
         {options(60, 0, std::nullopt, std::nullopt, Sizes{{"*", {64}}, {image, {128}}}),
          options(60, 0, std::nullopt, std::nullopt, Sizes{{brush, {256}}})},
         60,
         0,
         std::nullopt,
         std::nullopt,
         Sizes{{"*", {64}}, {image, {128, 64}}, {brush, {256, 64}}}},
    };
    for (const auto& c : cases) {
        auto merged = VoruzaLibraryManager::mergeStartupOptions(c.all);
        EXPECT_EQ(merged.autoSyncInterval, c.interval) << c.what;
        EXPECT_EQ(merged.autoDownloadPolicy, c.policy) << c.what;
        EXPECT_EQ(merged.elementTypesFilter, c.types) << c.what;
        EXPECT_EQ(merged.autoDownloadContentTypes, c.contentTypes) << c.what;
        EXPECT_EQ(merged.renditionSizes, c.sizes) << c.what;
    }
}

class LibraryDelegatesTest : public ManagerFixture {};

TEST_F(LibraryDelegatesTest, RegistrationKeepsTheFirstOptionsAndTheLastToLeaveShutsDown)
{
    EXPECT_EQ(VoruzaLibraryManager().autoSyncInterval(), 60) << "a minute until a delegate says otherwise";
    ASSERT_TRUE(start());
    auto first = std::make_shared<RecordingDelegate>();
    auto second = std::make_shared<RecordingDelegate>();
    manager->registerDelegate(first, options(300, 0, Types{VoruzaDesignLibraryColorElementType}));
    // The same delegate again, now with 10 and brush. Had these options replaced or joined the
    // first ones, the interval would be 60, the floor for 10, and brush would pass the filter; 300
    // and colour alone show that they were dropped.
    manager->registerDelegate(first, options(10, 0, Types{VoruzaDesignLibraryBrushElementType}));
    EXPECT_EQ(manager->autoSyncInterval(), 300);
    EXPECT_TRUE(manager->isTypeInElementTypesFilter(std::string(VoruzaDesignLibraryColorElementType)));
    EXPECT_FALSE(manager->isTypeInElementTypesFilter(std::string(VoruzaDesignLibraryBrushElementType)));

    // An empty list takes no element messages itself but does not narrow the merge.
    manager->registerDelegate(second, options(120, 0, Types{}));
    EXPECT_EQ(manager->autoSyncInterval(), 120);
    EXPECT_FALSE(manager->isTypeInElementTypesFilter(std::string(VoruzaDesignLibraryBrushElementType)));
    // Asked about this one delegate, an empty list lets brush pass, although the merged filter
    // refuses it. Message delivery below is stricter: the same delegate is refused an added colour
    // element, while the first, with colour in its list, is to be told.
    EXPECT_TRUE(manager->isTypeInDelegateElementTypesFilter(std::string(VoruzaDesignLibraryBrushElementType), second));
    auto library = create("L");
    EXPECT_FALSE(manager->shouldRespondToMessage(VoruzaLibraryDelegateMessage::ElementWasAdded, second, library,
                                                 std::string("e"), std::string(VoruzaDesignLibraryColorElementType)));
    EXPECT_TRUE(manager->shouldRespondToMessage(VoruzaLibraryDelegateMessage::ElementWasAdded, first, library,
                                                std::string("e"), std::string(VoruzaDesignLibraryColorElementType)));
    EXPECT_FALSE(manager->shouldRespondToMessage(VoruzaLibraryDelegateMessage::OnSyncProgress, first, library,
                                                 std::nullopt, std::nullopt));

    manager->deregisterDelegate(first.get());
    EXPECT_EQ(manager->autoSyncInterval(), 120);
    EXPECT_TRUE(manager->isStarted());
    manager->deregisterDelegate(second.get());
    EXPECT_FALSE(manager->isStarted()) << "the last delegate to leave shuts the manager down";
}

TEST_F(LibraryDelegatesTest, QuestionsReadTheDelegatesThemselves)
{
    auto a = std::make_shared<RecordingDelegate>();
    auto b = std::make_shared<RecordingDelegate>();
    // With no delegate registered the answers are fixed: no sync on commit, downloaded assets do
    // sync, and a library may come down whatever its id.
    EXPECT_FALSE(manager->shouldSyncOnCommit());
    EXPECT_TRUE(manager->shouldAutoSyncDownloadedAssets());
    EXPECT_TRUE(manager->shouldDownloadLibrary("any"));
    manager->registerDelegate(a, {});
    manager->registerDelegate(b, {});
    EXPECT_TRUE(manager->shouldDownloadLibrary("any")) << "no delegate has a filter";

    // These are changed after registration, so the answers below hold only if the manager asks its
    // delegates each time instead of keeping what they said on joining. One delegate can sway an
    // answer: b's settings give sync on commit and no auto sync, and a's filter refuses "other"
    // although b has none.
    b->onCommit = true;
    b->autoSync = false;
    a->downloadFilter = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"wanted"});
    EXPECT_TRUE(manager->shouldSyncOnCommit());
    EXPECT_FALSE(manager->shouldAutoSyncDownloadedAssets());
    EXPECT_TRUE(manager->shouldDownloadLibrary("wanted"));
    EXPECT_FALSE(manager->shouldDownloadLibrary("other"));
    manager->deregisterDelegate(a.get());
    manager->deregisterDelegate(b.get());
}

TEST_F(LibraryDelegatesTest, EachDelegateHearsOnItsOwnQueueInSendingOrder)
{
    ASSERT_TRUE(start());
    std::vector<std::shared_ptr<ns::OperationQueue>> queues;
    std::vector<std::shared_ptr<RecordingDelegate>> delegates;
    for (int i = 0; i < 3; ++i) {
        queues.push_back(ns::OperationQueue::create());
        // One operation at a time, since a queue that ran several at once could log the messages
        // out of order even if they were sent in order.
        queues.back()->setMaxConcurrentOperationCount(1);
        delegates.push_back(std::make_shared<RecordingDelegate>(queues.back()));
        manager->registerDelegate(delegates.back(), {});
    }
    auto gone = std::make_shared<RecordingDelegate>();
    manager->registerDelegate(gone, {});
    // The weak pointer lets the test see the object die. The manager must not keep a registered
    // delegate alive, and the sends below must cope with an entry whose delegate is gone.
    std::weak_ptr<RecordingDelegate> goneWatch = gone;
    gone.reset(); // released without leaving

    // Held back by its queue, the first delegate hears nothing until the queue runs.
    queues[0]->setSuspended(true);
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        manager->sendDelegateMessageWithNetworkStatus(VoruzaLibraryDelegateMessage::SyncAvailable, i);
        expected.push_back("available " + std::to_string(i));
    }
    // The other two queues deliver all 20 while the first is suspended, so one stalled delegate
    // does not hold up the rest. The first one's emptiness must be read before its queue is
    // resumed.
    EXPECT_EQ(delegates[1]->waitFor(20), expected);
    EXPECT_EQ(delegates[2]->waitFor(20), expected);
    EXPECT_TRUE(delegates[0]->lines().empty());
    queues[0]->setSuspended(false);
    EXPECT_EQ(delegates[0]->waitFor(20), expected);
    EXPECT_TRUE(goneWatch.expired());
    for (auto& delegate : delegates)
        manager->deregisterDelegate(delegate.get());
}

} // namespace
