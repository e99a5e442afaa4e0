/*
 * Checks the visiting order of an empty arrangement, colour unpacking, and what assignment does to
 * listeners. Log records each visitor callback by name, so a test can compare the whole sequence,
 * and Touches counts the events that reach it.
 */
#include "engine/shapes/Arrangement.h"
#include "engine/shapes/ArrangementImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Log : shapes::Arrangement::FaceVisitor, shapes::Arrangement::BranchVisitor {
    std::vector<std::string> calls;
    void beginFaces() override { calls.push_back("beginFaces"); }
    void beginFace(const shapes::Arrangement::Face&) override { calls.push_back("beginFace"); }
    void visitCurve(const shapes::Curve&) override { calls.push_back("curve"); }
    void endFace() override { calls.push_back("endFace"); }
    void endFaces() override { calls.push_back("endFaces"); }
    void beginBranches() override { calls.push_back("beginBranches"); }
    void visitBranch(const shapes::Arrangement::Branch&, const shapes::Curve&) override { calls.push_back("branch"); }
    void endBranches() override { calls.push_back("endBranches"); }
};

struct Touches {
    int count = 0;
    void handle(const shapes::ArrangementTouched&) { ++count; }
};

} // namespace

TEST(ShapeArrangement, ANewArrangementHasNoFacesOrBranches)
{
    shapes::Arrangement a;
    Log log;
    a.visitFaces(log);
    a.visitBranches(log);
    // The begin and end calls come in pairs even when there is nothing between them.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"beginFaces", "endFaces", "beginBranches", "endBranches"}));
    // The bytes run red, green, blue, alpha from the top: 0x80 is 128, so green is 128 / 255.
    EXPECT_EQ(shapes::Arrangement::Color::get(0xFF8000FFu), (geom::Vector<4, float>{1, 128.f / 255, 0, 1}));
}

TEST(ShapeArrangement, AssignmentSharesTheImplementationAndItsEvents)
{
    shapes::Arrangement a, b;
    const shapes::Arrangement old(a); // keeps a's first implementation alive
    Touches touches;
    a.addEventListener(touches, &Touches::handle);
    a = b;
    EXPECT_TRUE(a.sharesImplWith(b));
    EXPECT_FALSE(a.sharesImplWith(old));
    // The listener was added through a but must follow it to b's implementation: an event from the
    // old one leaves the count at 0, one from the new one makes it 1.
    old.impl().dispatchEvent(shapes::ArrangementTouched());
    EXPECT_EQ(touches.count, 0);
    b.impl().dispatchEvent(shapes::ArrangementTouched());
    EXPECT_EQ(touches.count, 1);
    // Taken off while touches still exists, as it is destroyed before a.
    a.removeEventListener(touches, &Touches::handle);
}
