/*
 * Checks two contracts of the view code: a strategy handle is a shared reference to its
 * implementation, and a coordinator folds repeated requests into one notice. The first test drives
 * a stub through two handles and reads the effect from the stub and from the other handle. The
 * second counts the events heard as requests and updates alternate.
 */
#include "engine/view/GraphicViewStrategy.h"

#include "engine/view/ViewCoordinator.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CountingStrategy : public view::GraphicViewStrategy::BaseImpl {
public:
    void setListener(const base::closure<view::GraphicViewStrategy>& listener) override { this->listener = listener; }
    void scheduleUpdate() override { ++updates; }
    void setTarget(graphics::Graphic* graphic) override { target_ = graphic; }
    graphics::Graphic* target() const override { return target_; }
    void setTransform(const geom::Affinity<float>& transform) override { transform_ = transform; }
    geom::Affinity<float> transform() const override { return transform_; }

    base::closure<view::GraphicViewStrategy> listener;
    int updates = 0;

private:
    graphics::Graphic* target_ = nullptr;
    geom::Affinity<float> transform_ = geom::Affinity<float>::identity();
};

TEST(GraphicViewStrategyTest, HandlesShareTheirImplementation)
{
    auto impl = std::make_shared<CountingStrategy>();
    // The handle is built from a raw pointer yet shares ownership, so the object must already
    // belong to a shared_ptr. The stack object at the end of this test belongs to none and throws.
    view::GraphicViewStrategy handle(impl.get()), copy = handle;
    copy.scheduleUpdate();
    handle.setTransform({2, 0, 0, 2, 1, 1});
    EXPECT_EQ(impl->updates, 1);
    EXPECT_TRUE(copy.transform() == (geom::Affinity<float>{2, 0, 0, 2, 1, 1}));
    EXPECT_TRUE(handle == copy);
    EXPECT_EQ(view::GraphicViewStrategy().impl(), nullptr);

    CountingStrategy unowned;
    EXPECT_THROW(view::GraphicViewStrategy{&unowned}, std::bad_weak_ptr);
}

TEST(ViewCoordinatorTest, OnePendingNoticePerUpdate)
{
    struct Counter {
        void pending(const view::PendingViews&) { ++pendings; }
        void update(const view::UpdateViews&) { ++updates; }
        int pendings = 0, updates = 0;
    } counter;
    view::ViewCoordinator views;
    views.addEventListener(counter, &Counter::pending);
    views.addEventListener(counter, &Counter::update);
    views.notifyPending();
    views.notifyPending();
    EXPECT_EQ(counter.pendings, 1);
    // The update ends the pending state, so the next request is heard again: three notifyPending
    // calls give two notices.
    views.updateViews();
    EXPECT_FALSE(views.pending());
    views.notifyPending();
    EXPECT_EQ(counter.pendings, 2);
    EXPECT_EQ(counter.updates, 1);
    views.removeEventListener(counter, &Counter::pending);
    views.removeEventListener(counter, &Counter::update);
}

} // namespace
