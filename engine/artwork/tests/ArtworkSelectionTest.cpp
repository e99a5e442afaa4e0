/*
 * Checks that a selection's subtree shows a walk only the graphics selected at that moment. The
 * test builds a small tree, changes the selection step by step, and after these steps compares the
 * figures reached and the number of changes announced.
 */
#include "engine/artwork/ArtworkSelection.h"

#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"

#include <gtest/gtest.h>

#include <vector>

namespace artwork_selection_test {

namespace {

// Writes down the figures a walk reaches.
struct Reached : graphics::ConstDFVisitor {
    void beginGraphic(const graphics::Group&) override {}
    void endGraphic(const graphics::Group&) override {}
    void visitGraphic(const graphics::FigureGraphic& figure) override { figures.push_back(&figure); }
    void visitGraphic(const graphics::ImageGraphic&) override {}
    std::vector<const graphics::Graphic*> figures;
};

struct Changes {
    void heard(const graphics::Changing&) { ++count; }
    int count = 0;
};

TEST(ArtworkSelection, TheSubtreeWalksTheSelectedGraphicsOnly)
{
    graphics::Collective collective;
    auto root = graphics::Group::create(&collective);
    auto group = graphics::Group::create(&collective);
    std::vector<std::shared_ptr<graphics::FigureGraphic>> figures;
    for (int i = 0; i < 4; ++i)
        figures.push_back(graphics::FigureGraphic::create(&collective));
    // The root holds figure 0 and the group, and the group holds figures 1 and 2. Figure 3 and the
    // outsider hang nowhere.
    root->addChild(*figures[0]);
    root->addChild(*group);
    group->addChild(*figures[1]);
    group->addChild(*figures[2]);
    auto outsider = graphics::FigureGraphic::create(&collective);

    auto selection = artwork::ArtworkSelection::create(*root);
    Changes changes;
    selection->addEventListener(changes, &Changes::heard);
    // Each walk asks for the subtree and traversal anew, so it reflects the selection at the time
    // of the call.
    const auto walk = [&] {
        Reached reached;
        graphics::ConstAllDFEnumerator enumerator(selection->selectedSubtree().traversal(), reached);
        selection->selectedSubtree().root().get()->visit(enumerator);
        return reached.figures;
    };

    selection->select(*figures[2]);
    selection->select(*figures[2]);
    selection->select(*outsider);
    EXPECT_EQ(changes.count, 1) << "once, and only inside the tree";
    EXPECT_EQ(walk(), (std::vector<const graphics::Graphic*>{figures[2].get()}));

    selection->select(*group);
    // Figure 2 is still selected by itself as well as through its group, yet the walk reaches it
    // once.
    EXPECT_EQ(walk(), (std::vector<const graphics::Graphic*>{figures[1].get(), figures[2].get()}))
        << "a selected group brings its children";

    selection->deselect(*group);
    // The group and the vector both own figure 2. Both must let go before it dies, as the
    // selection is not expected to keep it alive.
    group->removeLastChild();
    figures[2].reset();
    EXPECT_TRUE(walk().empty()) << "a graphic that died drops out";
    // Selecting figure 2, selecting the group and deselecting it make three; the death of a
    // selected figure announces nothing.
    EXPECT_EQ(changes.count, 3);
    // The listener is declared after the selection and is destroyed before it, so it is taken off
    // first.
    selection->removeEventListener(changes, &Changes::heard);
}

} // namespace

} // namespace artwork_selection_test
