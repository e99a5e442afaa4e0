/*
 * Checks how the target factory starts up, hands out one target per kind of thread, and keeps
 * resources under unique keys. A factory must be initialised with loadable programs before its
 * targets or groups can be used, and a refused or failed call must leave ownership with the
 * caller. The last test covers the target's memory of the current GL program, which can drift from
 * the real GL state.
 */
#include "engine/renderer/testing/RendererTestSupport.h"

#include "platform/gl/Context.h"
#include "platform/gl/GL.h"

#include <filesystem>
#include <future>
#include <stdexcept>

namespace renderer::test {
namespace {

struct CountingGroup : GPUTargetFactory::ResourceGroup {
    void destroy() override {}
    bool initialize(GPUTarget& target) override
    {
        targets.push_back(&target);
        // Compares the thread's current context with the target's own, so a group initialised
        // under the wrong context shows up as false.
        current.push_back(gles::Context::currentContext().get() == target.renderContext()->platformContext());
        return true;
    }
    std::vector<GPUTarget*> targets;
    std::vector<bool> current;
};

struct Listener {
    void onConstructed(const GPUTargetFactory::Constructed& event) { factories.push_back(&event.factory); }
    std::vector<GPUTargetFactory*> factories;
};

TEST(GPUTargetFactoryTest, StartUpReportsFailureUntilEveryTargetIsWhole)
{
    Listener listener;
    GPUTargetFactory::Class::instance().addEventListener<Listener>(listener, &Listener::onConstructed);
    const std::string empty = testing::TempDir() + "/no-resources";
    // Does not fail when the directory is left from an earlier run, so the test can be repeated.
    std::filesystem::create_directories(empty);
    ns::Bundle::setMainBundlePath(empty);

    GPUTargetFactory factory;
    EXPECT_FALSE(factory.initialize()) << "no shaders: the programs cannot load";
    EXPECT_FALSE(factory.initialize()) << "a partial start-up stays a failure";
    EXPECT_TRUE(listener.factories.empty());

    // The same factory is tried again, now with real resources: an earlier failure must not be
    // final. Of the four initialize calls only the first successful one may announce the factory.
    useProgramResources();
    EXPECT_TRUE(factory.initialize());
    EXPECT_TRUE(factory.initialize());
    EXPECT_EQ(listener.factories, (std::vector<GPUTargetFactory*>{&factory})) << "announced once, when whole";
    EXPECT_TRUE(factory.mainTarget().blitProgram().bridge());
    EXPECT_TRUE(factory.backgroundTarget().nullTexture());
    // The event source is shared by the whole class while listener is a local, so the registration
    // must end before the test returns.
    GPUTargetFactory::Class::instance().removeEventListener<Listener>(listener, &Listener::onConstructed);
}

TEST(GPUTargetFactoryTest, UseBeforeInitializeIsAnError)
{
    GPUTargetFactory factory;
    base::adopt_ptr<GPUTargetFactory::ResourceGroup> group(new CountingGroup);
    // The std::function wrappers give both lambdas one type, which the braced list needs.
    for (auto call : {std::function<void()>([&] { factory.localTarget(); }),
                      std::function<void()>([&] { factory.defineResourceGroup(GPUTarget::Key("g"), group); })}) {
        try {
            call();
            ADD_FAILURE();
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Target factory not initialized! Please call initialize() first.");
        }
    }
    EXPECT_TRUE(group) << "the caller keeps what was not taken";
}

TEST_F(TargetTest, LocalTargetFollowsTheThread)
{
    EXPECT_EQ(&factory->localTarget(), &factory->mainTarget());
    // launch::async forces a new thread; a deferred call would run on this one and yield the main
    // target. get() waits for the result, so the captured reference stays valid.
    GPUTarget* onWorker = std::async(std::launch::async, [&] { return &factory->localTarget(); }).get();
    EXPECT_EQ(onWorker, &factory->backgroundTarget());
    EXPECT_NE(factory->mainTarget().renderContext(), factory->backgroundTarget().renderContext());
}

TEST_F(TargetTest, ResourceGroupsAreInitialisedOncePerTargetAndKeysStayUnique)
{
    const GPUTarget::Key key("test.group");
    auto* first = new CountingGroup;
    base::adopt_ptr<GPUTargetFactory::ResourceGroup> holder(first);
    EXPECT_TRUE(factory->defineResourceGroup(key, holder));
    EXPECT_FALSE(holder);
    // The raw pointer stays usable after holder is emptied because the factory now owns the group.
    EXPECT_EQ(first->targets, (std::vector<GPUTarget*>{&factory->mainTarget(), &factory->backgroundTarget()}));
    EXPECT_EQ(first->current, (std::vector<bool>{true, true})) << "each with its own context current";

    base::adopt_ptr<GPUTargetFactory::ResourceGroup> second(new CountingGroup);
    try {
        // The key text is put together at run time, so it has its own storage: keys must match by
        // content, not by address.
        factory->defineResourceGroup(GPUTarget::Key(std::string("test.") + "group"), second);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Key already defined");
    }
    EXPECT_TRUE(second);
    EXPECT_EQ(&factory->getResourceGroup(key), first);
    EXPECT_TRUE(factory->hasResourceGroup(key));
    EXPECT_THROW(factory->getResourceGroup(GPUTarget::Key("absent")), std::out_of_range);

    struct Resource : GPUTarget::Resource {
        void destroy() override {}
    };
    base::adopt_ptr<GPUTarget::Resource> resource(new Resource), duplicate(new Resource);
    GPUTarget::Resource* stored = resource.get();
    target().putResource(key, resource);
    EXPECT_THROW(target().putResource(key, duplicate), std::invalid_argument);
    EXPECT_TRUE(duplicate);
    EXPECT_EQ(&target().getResource(key), stored);
    EXPECT_EQ(target().findResource(GPUTarget::Key("absent")), nullptr);
    try {
        target().getResource(GPUTarget::Key("absent"));
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "key not found");
    }
}

TEST_F(TargetTest, UseProgramSkipsTheCurrentProgramUntilReset)
{
    EXPECT_TRUE(target().useProgram(target().blitProgram()));
    EXPECT_FALSE(target().useProgram(target().blitProgram()));
    glUseProgram(0); // someone else changed the GL program
    // The target still remembers blitProgram although GL now has program 0. Without the reset, the
    // next useProgram would be skipped as unnecessary and drawing would go on with no program
    // bound.
    target().resetProgram();
    EXPECT_TRUE(target().useProgram(target().blitProgram()));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_NE(current, 0);
}

} // namespace
} // namespace renderer::test
