#include "engine/graphics/Damage.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace graphics;
using Box = geom::Box<float>;

namespace {

struct Notified {
    int count = 0;
    void handle(const Damage::BaseCollector&) { ++count; }
};

shapes::Figure line(float x0, float x1, float y)
{
    shapes::Figure f;
    f.mutablePaint().setStroke(shapes::StrokeLayer({0, 0, 0, 1}, 2, false));
    f.mutablePath().push_back(shapes::Curve{1, {{x0, y}, {x1, y}}});
    return f;
}

// A page of two layers; the second holds one stroke inside a subgroup.
struct Page {
    Page()
    {
        root = Group::create(&c);
        first = Group::create(&c);
        second = Group::create(&c);
        sub = Group::create(&c);
        stroke = FigureGraphic::create(&c);
        stroke->setFigure(line(0, 10, 0));
        root->addChild(*first);
        root->addChild(*second);
        second->addChild(*sub);
        sub->addChild(*stroke);
    }
    Collective c;
    std::shared_ptr<Group> root, first, second, sub;
    std::shared_ptr<FigureGraphic> stroke;
};

} // namespace

TEST(Damage, ChangesAreCollectedPerLayer)
{
    Page page;
    Damage::ChildCollector collector;
    Notified notified;
    collector.setDelegate(Damage::Delegate(
        base::Closure<Notified, Damage::BaseCollector, Damage::BaseCollector>(&notified, &Notified::handle)));
    collector.listener().setRoot(page.root.get());
    collector.listener().reset();
    EXPECT_EQ(&collector.damageFor(*page.stroke), &collector.damageFor(*page.second));
    EXPECT_NE(&collector.damageFor(*page.first), &collector.damageFor(*page.second));

    // A stroke segment drawn with a box, additively: one additive notice with that box; nothing to redraw below.
    page.stroke->mutableFigure(Box{2, 4, -1, 1}, true);
    page.stroke->mutableFigure(Box{4, 6, -1, 1}, true);
    EXPECT_EQ(notified.count, 1); // two events before an update notify once
    collector.listener().update();
    const Damage::Set& layer = collector.damageFor(*page.second);
    EXPECT_EQ(layer.notices, 2u);
    EXPECT_EQ(layer.additiveNotices, 2u);
    EXPECT_EQ(layer.box.xmin, 2);
    EXPECT_EQ(layer.box.xmax, 6);
    EXPECT_EQ(layer.firstChanged, Damage::kNoPosition);
    EXPECT_EQ(collector.damageFor(*page.first).notices, 0u);
    collector.listener().reset();

    // A change as a whole (an undo swap): the union of where it was and where it is, from the layer's position.
    collector.restrictDamageFor(*page.second, 7);
    page.stroke->setFigure(line(20, 30, 5));
    collector.listener().update();
    EXPECT_EQ(layer.notices, 1u);
    EXPECT_EQ(layer.additiveNotices, 0u);
    EXPECT_LE(layer.box.xmin, 0);
    EXPECT_GE(layer.box.xmax, 30);
    EXPECT_EQ(layer.firstChanged, 7u);
    collector.listener().reset();

    // A layer's own change (its opacity) damages everything and counts for the owner.
    page.first->setOpacity(0.5f);
    collector.listener().update();
    const Damage::Set& firstLayer = collector.damageFor(*page.first);
    EXPECT_EQ(firstLayer.ownerNotices, 1u);
    EXPECT_EQ(firstLayer.box.xmax, Box::unbounded().xmax);
    collector.listener().reset();

    // Removing gives its last bounds at once; adding gives its bounds at the next update.
    page.sub->removeLastChild();
    EXPECT_EQ(layer.notices, 1u);
    EXPECT_GE(layer.box.xmax, 30);
    collector.listener().reset();
    auto added = FigureGraphic::create(&page.c);
    added->setFigure(line(50, 60, 0));
    page.first->addChild(*added);
    collector.listener().update();
    EXPECT_EQ(firstLayer.notices, 1u);
    EXPECT_GE(firstLayer.box.xmax, 60);
    // A new graphic's first notice is not additive: the cached drawing below it may not be kept.
    EXPECT_EQ(firstLayer.additiveNotices, 0u);
}

TEST(Damage, SingularCollectorAndLostRoots)
{
    Damage::SingularCollector collector;
    {
        Page page;
        collector.listener().setRoot(page.root.get());
        collector.listener().update();
        EXPECT_EQ(collector.damage().owner, page.root.get());
        EXPECT_GT(collector.damage().notices, 0u); // everything registered is damaged once
        collector.listener().reset();
        collector.apply(Box::unbounded());
        EXPECT_EQ(collector.damage().notices, 1u);
        page.stroke->mutableFigure(Box{0, 1, 0, 1}, false);
        EXPECT_NE(collector.listener().damageSet(*page.stroke), nullptr);
    }
    collector.listener().update();
    EXPECT_EQ(collector.listener().root(), nullptr);
    EXPECT_EQ(collector.damage().notices, 0u);

    Damage::ChildCollector children;
    Damage::Set stray;
    EXPECT_THROW(children.releaseSet(stray), std::logic_error);
}
