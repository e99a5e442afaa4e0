/*
 * Checks the packs of ruler shapes, the manager that sorts packs into sections, and the
 * collections of views made from a pack. A pack holds shape entries; given three frames it builds
 * a collection of views, leaving out entries it can't turn into one. The manager keeps traceable
 * packs in a section ahead of the stamp packs and answers failed look-ups with a default pack.
 * Collections likewise fall back to a view of their own when a look-up or a step doesn't match.
 */
#include "device/ruler/VoruzaDeviceStravenPack.h"

#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/ruler/VoruzaDeviceStravenShapeViewLine.h"
#include "device/ruler/VoruzaDeviceStravenShapeViewPath.h"
#include "device/ruler/tests/RulerFixture.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "platform/foundation/files/Bundle.h"

#include <gtest/gtest.h>

namespace {

using Pack = VoruzaDeviceStravenPack;
using Traceable = VoruzaDeviceStravenPackTraceable;

class PackTest : public ::testing::Test {
protected:
    // The basic pack's name and the outlines of shapes are read from the bundle, so its path has
    // to be set before a test makes them.
    void SetUp() override { ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources"); }
    void TearDown() override { ns::Bundle::setMainBundlePath(""); }

    // Passes no identifier, so two packs made here never share one and can be told apart by
    // look-ups.
    static std::shared_ptr<Pack> pack(Traceable traceable)
    {
        return Pack::initWithUUID(std::nullopt, "p", cg::Image(), traceable);
    }
    std::shared_ptr<VoruzaDeviceStravenPackShapeViewCollection> views(Pack& p)
    {
        // The three frames differ in size, so a view's frame shows which of them it was given: 150
        // for the basic shapes, 100 for the line.
        return p.getShapeViewCollectionWithBasicShapeFrame({0, 0, 150, 150}, {0, 0, 100, 100}, {0, 0, 200, 200});
    }

    device_testing::RecordingDeviceHub hub;
    ui::testing::ApplicationScope app;
    ruler_testing::Logged logged;
};

// The basic pack: the straight edge, circle, square and triangle under the published identifiers, traceable,
// named from the device bundle; each call makes a new pack with the same identifiers.
TEST_F(PackTest, TheBasicPackHasItsFourShapesInOrder)
{
    const auto basic = VoruzaDeviceStravenPackBasic::basicStravenPack();
    EXPECT_EQ(basic->packID().UUIDString(), kVoruzaDeviceStravenPackBasicID);
    EXPECT_TRUE(basic->traceable());
    EXPECT_EQ(basic->name(), "Basic Shapes");
    ASSERT_EQ(basic->numShapes(), 4u);
    const std::vector<std::pair<std::int64_t, const char*>> want = {
        {VoruzaDeviceStravenPackShape::Line, kVoruzaDeviceStravenPackBasicLineShapeID},
        {VoruzaDeviceStravenPackShape::Circle, kVoruzaDeviceStravenPackBasicCircleShapeID},
        {VoruzaDeviceStravenPackShape::Square, kVoruzaDeviceStravenPackBasicSquareShapeID},
        {VoruzaDeviceStravenPackShape::Triangle, kVoruzaDeviceStravenPackBasicTriangleShapeID}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(basic->shapes()[i]->shapeType(), want[i].first);
        EXPECT_EQ(basic->shapes()[i]->shapeID().UUIDString(), want[i].second);
        EXPECT_TRUE(basic->vectorShapeForPathShapeAtIndex(i)->paths().empty()) << "a basic entry has no paths";
    }
    // One past the last index gives null, whereas a valid basic entry gives a shape object with no
    // paths; callers have to tell the two apart.
    EXPECT_FALSE(basic->vectorShapeForPathShapeAtIndex(4));
    const auto again = VoruzaDeviceStravenPackBasic::basicStravenPack();
    // Two calls give different objects with equal identifiers, so a pack is recognised by its
    // identifier and not by its pointer.
    EXPECT_NE(again, basic);
    EXPECT_EQ(again->packID(), basic->packID());

    const auto made = views(*basic);
    ASSERT_EQ(made->shapesList().size(), 4u);
    // The views must come in the same order as the entries, since the checks below pair them by
    // index.
    EXPECT_TRUE(dynamic_cast<VoruzaDeviceStravenShapeViewLine*>(made->shapesList()[0].get()));
    EXPECT_TRUE(dynamic_cast<VoruzaDeviceStravenShapeViewCircle*>(made->shapesList()[1].get()));
    EXPECT_TRUE(dynamic_cast<VoruzaDeviceStravenShapeViewSquare*>(made->shapesList()[2].get()));
    EXPECT_TRUE(dynamic_cast<VoruzaDeviceStravenShapeViewTriangle*>(made->shapesList()[3].get()));
    EXPECT_EQ(made->shapesList()[0]->frame(), (ui::Rect{0, 0, 100, 100})) << "the line frame";
    EXPECT_EQ(made->shapesList()[2]->frame(), (ui::Rect{0, 0, 150, 150})) << "the basic-shape frame";
    EXPECT_EQ(made->getShapeByID(ns::UUID::fromString(kVoruzaDeviceStravenPackBasicSquareShapeID)),
              made->shapesList()[2]);
    for (const auto& view : made->shapesList()) {
        EXPECT_TRUE(view->traceable());
    }
}

// Identifiers, sections and look-ups of the manager, each with its fallback.
TEST_F(PackTest, TheManagerGroupsTraceAndStampPacks)
{
    const auto a = pack(Traceable::No), b = pack(Traceable::No);
    EXPECT_NE(a->packID(), b->packID()) << "a nil identifier becomes a fresh random one";
    const ns::UUID given = ns::UUID::create();
    EXPECT_EQ(Pack::initWithUUID(given, std::nullopt, cg::Image(), Traceable::Yes)->packID(), given);

    VoruzaDeviceStravenPackManager manager;
    // With no packs there is nothing to fall back on, so even the default is null.
    EXPECT_FALSE(manager.getDefaultPack());
    EXPECT_FALSE(manager.getStravenPackByID(a->packID()));
    manager.addStravenPack(nullptr);
    // A null pack is logged and dropped, and creates no section.
    EXPECT_EQ(logged.count("Not adding nil Straven Pack"), 1);
    EXPECT_EQ(manager.numSections(), 0u);

    manager.addStravenPack(a);
    manager.addStravenPack(b);
    // Sections exist only for kinds that have a pack, so Stamp alone is section 0.
    ASSERT_EQ(manager.numSections(), 1u);
    EXPECT_EQ(manager.nameOfSection(0), "Stamp");
    EXPECT_EQ(manager.numPacksInSection(0), 2u);
    // Without a trace pack, the first stamp pack serves as the default.
    EXPECT_EQ(manager.getDefaultPack(), a);

    const auto t = pack(Traceable::Yes);
    manager.addStravenPack(t);
    ASSERT_EQ(manager.numSections(), 2u);
    EXPECT_EQ(manager.nameOfSection(0), "Trace");
    // The first trace pack pushes Stamp from section 0 to 1, so an index path kept from before
    // would now point elsewhere.
    EXPECT_EQ(manager.nameOfSection(1), "Stamp");
    EXPECT_FALSE(manager.nameOfSection(2));
    EXPECT_EQ(manager.numPacksInSection(2), 0u);
    EXPECT_EQ(manager.getDefaultPack(), t);

    using Path = VoruzaDeviceStravenPackManager::IndexPath;
    struct Case {
        Path path;
        std::shared_ptr<Pack> pack;
    };
    // Row 2 is one past the end of Stamp and section 5 doesn't exist; both give the default pack
    // and not null.
    for (const Case& c : {Case{{1, 1}, b}, Case{{0, 0}, t}, Case{{1, 2}, t}, Case{{5, 0}, t}}) {
        EXPECT_EQ(manager.getPackByIndexPath(c.path), c.pack) << c.path.section << "," << c.path.row;
    }
    EXPECT_EQ(manager.getStravenPackByID(b->packID()), b);
    EXPECT_EQ(manager.getStravenPackByID(ns::UUID::create()), t) << "an unknown identifier gives the default";
    EXPECT_EQ(manager.getIndexPathForPack(b), (Path{1, 1}));
    // A pack that was never added gives the same path as the first trace pack, so the result alone
    // doesn't prove that the pack is listed.
    EXPECT_EQ(manager.getIndexPathForPack(pack(Traceable::Yes)), (Path{0, 0}));
    manager.addStravenPack(b);
    EXPECT_EQ(manager.numPacksInSection(1), 3u) << "added twice, listed twice";
    // Duplicates are not filtered, and the look-up stops at the first of them: row 1, not row 2.
    EXPECT_EQ(manager.getIndexPathForPack(b), (Path{1, 1}));
}

// Stepping wraps; a view of another collection starts over; an entry that makes no view is left out once,
// with its message; fitting puts a shape's larger side at 95 about (50, 50).
TEST_F(PackTest, CollectionsStepAndSkip)
{
    const auto p = pack(Traceable::No);
    p->addCircleShapeWithUUID(ns::UUID::create());
    p->addPathShapeWithUUID(ns::UUID::create(), std::shared_ptr<VoruzaDeviceVectorShape>());
    p->shapes().push_back(std::make_shared<VoruzaDeviceStravenPackShape>(9, ns::UUID::create(), nullptr));
    // Added after the two unusable entries, to show that they don't stop the ones that follow.
    p->addSquareShapeWithUUID(ns::UUID::create());
    const ns::UUID triangleID = p->addTriangleShapeWithUUID(ns::UUID::create());
    const auto c = views(*p);
    // The null path shape and the unknown type 9 each reach the collection without a view, which
    // makes two; the type is also logged by its number.
    EXPECT_EQ(
        logged.count("Tried adding invalid shape in -[VoruzaDeviceStravenPackShapeViewCollection addShape:shapeID:]"),
        2);
    EXPECT_EQ(logged.count("Invalid shape type encountered: 9"), 1);
    const auto& list = c->shapesList();
    // Five entries less two leaves circle, square and triangle, in that order.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list[0]->traceable()) << "a stamp pack's shapes offer no trace path";
    EXPECT_FALSE(list[0]->closestPathToPoint({75, 75}, ca::Transform3D::identity(), ca::Transform3D::identity()));

    EXPECT_EQ(c->getNextShape(list[0]), list[1]);
    EXPECT_EQ(c->getNextShape(list[2]), list[0]);
    EXPECT_EQ(c->getPreviousShape(list[0]), list[2]);
    EXPECT_EQ(c->getPreviousShape(list[1]), list[0]);
    // This view has the same identifier as list[2] but belongs to another collection. It is
    // treated as not found, so stepping compares the views themselves.
    const auto other = views(*p)->shapesList()[2];
    EXPECT_EQ(c->getNextShape(other), list[0]);
    EXPECT_EQ(c->getPreviousShape(other), c->defaultShape());
    EXPECT_EQ(c->getNextShape(nullptr), c->defaultShape());
    EXPECT_EQ(c->getShapeByID(std::nullopt), list[0]);
    // The number of lines is noted to show that a successful look-up logs nothing, while the miss
    // below does.
    const long before = static_cast<long>(logged.lines.size());
    EXPECT_EQ(c->getShapeByID(triangleID), list[2]);
    EXPECT_EQ(static_cast<long>(logged.lines.size()), before);
    const ns::UUID missing = ns::UUID::create();
    EXPECT_EQ(c->getShapeByID(missing), list[0]);
    EXPECT_TRUE(logged.has("shape not found for ID " + missing.UUIDString()));

    const auto box = VoruzaDeviceVectorShape::shapeFromCoordString("M 10 20 L 200 20 200 115 10 115 z");
    p->addPathShapeWithUUID(ns::UUID::create(), box);
    // The box is 190 x 95 about (105, 67.5). The scale is 95 / 190 = 0.5, giving 95 x 47.5, and
    // the centre moves to (50, 50); both sides share one scale, so the proportions stay.
    const cg::Rect fitted = p->shapes().back()->shape()->boundingBox();
    EXPECT_NEAR(fitted.width(), 95, 1e-9);
    EXPECT_NEAR(fitted.height(), 47.5, 1e-9);
    EXPECT_NEAR(fitted.minX() + fitted.width() / 2, 50, 1e-9);
    EXPECT_NEAR(fitted.minY() + fitted.height() / 2, 50, 1e-9);
}

} // namespace
