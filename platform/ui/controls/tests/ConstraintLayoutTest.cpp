/*
 * Checks the constraint layout in two ways: frames compared with those kiwisolver gives for the
 * same tree, and frames worked out by hand. For the first, a case builds a tree, the tree is laid
 * out, its views and constraints are written to JSON, a Python script solves them, and the two
 * sets of frames are matched by view id. Both walks over the tree must therefore number the views
 * alike. The remaining tests take one rule each, such as coordinates, animation, callback order,
 * moving a tree during layout, updates in place, errors and conflicts, and build their own small
 * trees.
 */
#include "platform/ui/kernel/LayoutConstraint.h"

#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/Command.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <utility>
#include <unistd.h>

using namespace ui;
using A = LayoutAttribute;
using R = LayoutRelation;

namespace {

// A view whose content asks for a given size.
class Sized : public View {
public:
    // The mask translation is turned off so that constraints place the view, with its width and
    // height coming from the intrinsic size where no stronger constraint sets them.
    static std::shared_ptr<Sized> create(Size intrinsic)
    {
        auto v = make<Sized>();
        v->size_ = intrinsic;
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        return v;
    }
    Size intrinsicContentSize() const override { return size_; }
    // Public so that a test can change it later. The write alone announces nothing, so the test
    // follows it with invalidateIntrinsicContentSize before the next layout.
    Size size_;
};

// A view placed by constraints alone. It starts with no frame of its own, so a test has to give it
// enough constraints to fix its position and size, and ourFrames reports only views of this kind.
std::shared_ptr<View> placed()
{
    auto v = View::create();
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    return v;
}

// Reads as a.aa r multiplier x b.ba + constant. For example, Right equal to the superview's Right
// with multiplier 1 and constant -10 puts the edge at 290 in a superview 300 wide. The priority is
// set before the constraint is returned, so it is in place before anything installs it.
LayoutConstraintPtr make(const std::shared_ptr<View>& a, A aa, R r, const std::shared_ptr<View>& b, A ba,
                         double multiplier, double constant, LayoutPriority priority = LayoutPriorityRequired)
{
    auto c = LayoutConstraint::create(a, aa, r, b, ba, multiplier, constant);
    c->setPriority(priority);
    return c;
}

// A size against a bare number: there is no second item, so the multiplier of 1 has nothing to
// scale. Only Width and Height make sense here, since creating a position such as Left against a
// constant throws.
LayoutConstraintPtr pin(const std::shared_ptr<View>& a, A aa, R r, double constant,
                        LayoutPriority priority = LayoutPriorityRequired)
{
    return make(a, aa, r, nullptr, A::NotAnAttribute, 1, constant, priority);
}

const char* attributeName(A a)
{
    // The enum's value is the index, so the names must stand in the order of LayoutAttribute, and
    // a new attribute needs its name here. The spellings are part of the JSON that the script
    // reads.
    static const char* const names[] = {"none",     "left",  "right",  "top",     "bottom", "leading",
                                        "trailing", "width", "height", "centerX", "centerY"};
    return names[static_cast<int>(a)];
}

// The tree's records as the peer's script reads them.
std::string recordsOf(View& root)
{
    // The ids are positions in a pre-order walk, and ourFrames has to walk the same way, or frames
    // of different views would be compared.
    std::map<const View*, int> ids;
    std::vector<View*> order;
    std::vector<View*> pending{&root};
    while (!pending.empty()) {
        View* v = pending.back();
        pending.pop_back();
        ids[v] = static_cast<int>(order.size());
        order.push_back(v);
        // Subviews are pushed last to first so that the first one is popped first. A root with A
        // and B, where A holds A1, is numbered root 0, A 1, A1 2, B 3.
        for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it) {
            pending.push_back(it->get());
        }
    }
    std::ostringstream out;
    // Seventeen significant digits carry a double through text and back unchanged, so the records
    // add no rounding of their own to the comparison.
    out.precision(17);
    out << "{\"views\": [";
    // A separate pass from the numbering. The root's parent is written as -1, so the view passed
    // in has to be the top of its tree.
    for (View* v : order) {
        const Rect f = v->frame();
        const Size s = v->intrinsicContentSize();
        out << (v == &root ? "" : ", ") << "{\"id\": " << ids[v]
            << ", \"parent\": " << (v->superview() ? ids[v->superview()] : -1)
            << ", \"translates\": " << (v->translatesAutoresizingMaskIntoConstraints() ? "true" : "false")
            << ", \"frame\": [" << f.minX() << ", " << f.minY() << ", " << f.width() << ", " << f.height() << "]"
            << ", \"origin\": [" << v->bounds().minX() << ", " << v->bounds().minY() << "]"
            << ", \"intrinsic\": [" << s.width << ", " << s.height << "]"
            << ", \"hugging\": [" << v->contentHuggingPriorityForAxis(LayoutConstraintAxis::Horizontal) << ", "
            << v->contentHuggingPriorityForAxis(LayoutConstraintAxis::Vertical) << "]"
            << ", \"compression\": ["
            << v->contentCompressionResistancePriorityForAxis(LayoutConstraintAxis::Horizontal) << ", "
            << v->contentCompressionResistancePriorityForAxis(LayoutConstraintAxis::Vertical) << "]}";
    }
    out << "], \"constraints\": [";
    // A view's place in the order can't tell whether a comma is due, because the first views may
    // hold no constraints. The flag stays set until one constraint has been written.
    bool firstOne = true;
    for (View* v : order) {
        // Constraints are written under the view that holds them, which need not be either item:
        // two siblings are usually tied together by their superview.
        for (const auto& c : v->constraints()) {
            const char* relation = c->relation() == R::Equal ? "==" : c->relation() == R::LessThanOrEqual ? "<=" : ">=";
            // Both items must lie in the walked tree, because operator[] gives a view it doesn't
            // know the id 0, which is the root's.
            out << (firstOne ? "" : ", ") << "{\"holder\": " << ids[v] << ", \"first\": " << ids[c->firstItem().get()]
                << ", \"firstAttribute\": \"" << attributeName(c->firstAttribute()) << "\", \"relation\": \""
                << relation << "\", \"second\": ";
            // A size pinned to a number has no second item to look up, and null marks that for the
            // script.
            if (c->secondItem()) {
                out << ids[c->secondItem().get()];
            } else {
                out << "null";
            }
            out << ", \"secondAttribute\": \"" << attributeName(c->secondAttribute())
                << "\", \"multiplier\": " << c->multiplier() << ", \"constant\": " << c->constant()
                << ", \"priority\": " << c->priority() << "}";
            firstOne = false;
        }
    }
    out << "]}";
    return out.str();
}

// Frames of the placed views by their place in the tree (pre-order), as kiwisolver solves the records.
std::map<int, Rect> solvedByPeer(View& root, const std::string& name)
{
    // The case name and the process id keep the file apart from those of other cases and of test
    // processes running at the same time.
    const std::string path = ::testing::TempDir() + "layout-" + name + "-" + std::to_string(::getpid()) + ".json";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the script opens it.
    std::ofstream(path) << recordsOf(root);
    int status = 0;
    // Standard error is joined to the output so that a failing script's message appears in the
    // test's own failure. It also means that a good run must print its JSON and nothing else.
    const std::string output =
        ns::testing::run(ns::testing::python3() + " " +
                             ns::testing::shellQuoted(PELLOC_SOURCE_DIR "/platform/ui/controls/tests/kiwi_layout.py") +
                             " " + ns::testing::shellQuoted(path) + " 2>&1",
                         &status);
    // Removed before the results are judged, so the early return below leaves no file behind.
    std::remove(path.c_str());
    // EXPECT and ADD_FAILURE are used here because the ASSERT macros return without a value and
    // can't stand in a function that returns one. On output that doesn't parse, the caller gets an
    // empty map and stops at its comparison of sizes.
    EXPECT_EQ(status, 0) << output;
    std::map<int, Rect> frames;
    auto parsed = ns::JSONSerialization::JSONObjectWithData(output);
    if (!parsed || !parsed->dictionary()) {
        ADD_FAILURE() << "the peer printed: " << output;
        return frames;
    }
    auto dict = parsed->dictionary();
    // Ids are probed one by one instead of stopping at the first gap, because views that keep
    // their own frames leave gaps; the root, id 0, is one in the cases below. The bound limits a
    // tree to 1000 views.
    for (int id = 0; id < 1000; ++id) {
        const ns::Value& v = dict->objectForKey(std::to_string(id));
        if (auto a = v.array()) {
            frames[id] = {(*a)[0].doubleValue(), (*a)[1].doubleValue(), (*a)[2].doubleValue(), (*a)[3].doubleValue()};
        }
    }
    return frames;
}

// Repeats the walk of recordsOf but keeps only the frames that constraints decide. In the pins
// case the result has ids 1 and 2 and no 0.
std::map<int, Rect> ourFrames(View& root)
{
    std::map<int, Rect> frames;
    std::vector<View*> pending{&root};
    int id = 0;
    while (!pending.empty()) {
        View* v = pending.back();
        pending.pop_back();
        if (!v->translatesAutoresizingMaskIntoConstraints()) {
            frames[id] = v->frame();
        }
        // Counted for skipped views too, or the ids after them would no longer agree with the
        // records.
        ++id;
        for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it) {
            pending.push_back(it->get());
        }
    }
    return frames;
}

// The name goes into the failure trace and the temporary file's name, and two names also select
// extra checks in the test. The build function makes a fresh tree at each call and returns its
// root, which must be kept for as long as the tree is used.
struct LayoutCase {
    std::string name;
    std::function<std::shared_ptr<View>()> build;
};

// The kit's aspect fit: as large as the superview at 800, at most 400 x 300, height = ratio x width, centred.
std::shared_ptr<View> aspectFit(Size superSize, double ratio)
{
    // At 1024 x 768 with ratio 0.75, both limits are reached together, 400 x 300, and centring
    // gives x = (1024 - 400) / 2 = 312 and y = (768 - 300) / 2 = 234.
    auto super = View::create({0, 0, superSize.width, superSize.height});
    auto view = placed();
    super->addSubview(view);
    // Optional, so that these two yield to the required limits and ratio. They often can't both
    // hold: in 300 x 600 a width of 300 means a height of 225, not 600.
    super->addConstraint(make(view, A::Width, R::Equal, super, A::Width, 1, 0, 800));
    super->addConstraint(make(view, A::Height, R::Equal, super, A::Height, 1, 0, 800));
    view->addConstraint(pin(view, A::Width, R::LessThanOrEqual, 400));
    view->addConstraint(pin(view, A::Height, R::LessThanOrEqual, 300));
    // Both items are the view itself, so it can hold the constraint, while those that name the
    // superview are held by the superview.
    view->addConstraint(make(view, A::Height, R::Equal, view, A::Width, ratio, 0));
    super->addConstraint(make(view, A::CenterY, R::Equal, super, A::CenterY, 1, 0));
    super->addConstraint(make(view, A::CenterX, R::Equal, super, A::CenterX, 1, 0));
    return super;
}

const std::vector<LayoutCase>& layoutCases()
{
    static const std::vector<LayoutCase> cases = {
        {"pins",
         [] {
             // Pinned to every edge with insets, and a fixed size centred with an offset.
             auto super = View::create({0, 0, 300, 200});
             auto fill = placed();
             auto centred = placed();
             super->addSubview(fill);
             super->addSubview(centred);
             // The constants are added to the superview's edges, so an inset from the right is
             // negative. The view runs from 10 to 290 across and from 20 to 200 down, a frame of
             // (10, 20, 280, 180).
             super->addConstraints({make(fill, A::Left, R::Equal, super, A::Left, 1, 10),
                                    make(fill, A::Right, R::Equal, super, A::Right, 1, -10),
                                    make(fill, A::Top, R::Equal, super, A::Top, 1, 20),
                                    make(fill, A::Bottom, R::Equal, super, A::Bottom, 1, 0)});
             // The superview's centre is (150, 100), so the view's is (155, 97), and with a size
             // of 40 x 30 its frame is (135, 82, 40, 30).
             super->addConstraints({make(centred, A::CenterX, R::Equal, super, A::CenterX, 1, 5),
                                    make(centred, A::CenterY, R::Equal, super, A::CenterY, 1, -3)});
             centred->addConstraints({pin(centred, A::Width, R::Equal, 40), pin(centred, A::Height, R::Equal, 30)});
             return super;
         }},
        {"aspect-1024x768",
         [] {
             return aspectFit({1024, 768}, 0.75);
         }},
        {"aspect-300x600",
         [] {
             return aspectFit({300, 600}, 0.75);
         }},
        {"aspect-2000x100",
         [] {
             return aspectFit({2000, 100}, 0.75);
         }},
        {"toolbar",
         [] {
             // Buttons from the trailing edge towards the leading one, 30 points apart, centred vertically;
             // the toolbar as wide as their intrinsic widths and the gaps.
             auto root = View::create({0, 0, 600, 100});
             auto toolbar = placed();
             root->addSubview(toolbar);
             root->addConstraints({make(toolbar, A::CenterX, R::Equal, root, A::CenterX, 1, 0),
                                   make(toolbar, A::Top, R::Equal, root, A::Top, 1, 8)});
             toolbar->addConstraint(pin(toolbar, A::Height, R::Equal, 44));
             // The button added just before, which lies to the right of the next one; null for the
             // first, which goes to the toolbar's trailing edge.
             std::shared_ptr<View> previous;
             double width = 0;
             for (const char* title : {"CMYK", "RGB", "Wheel"}) {
                 auto button = Button::buttonWithType(ButtonType::System);
                 button->setTitle(std::string(title), ControlStateNormal);
                 button->setTranslatesAutoresizingMaskIntoConstraints(false);
                 // Added to the toolbar before its constraints, since the holder must be a common
                 // ancestor of both items.
                 toolbar->addSubview(button);
                 toolbar->addConstraint(make(button, A::CenterY, R::Equal, toolbar, A::CenterY, 1, 0));
                 if (!previous) {
                     toolbar->addConstraint(make(button, A::Trailing, R::Equal, toolbar, A::Trailing, 1, 0));
                 } else {
                     // The earlier button starts 30 points after this one ends, so the titles run
                     // from right to left: CMYK is rightmost and Wheel leftmost.
                     toolbar->addConstraint(make(previous, A::Leading, R::Equal, button, A::Trailing, 1, 30));
                     // A gap is counted for each button except the first, which makes 60 points
                     // for three buttons.
                     width += 30;
                 }
                 // Read after the title is set, because the button's own width depends on it.
                 width += button->intrinsicContentSize().width;
                 previous = button;
             }
             // The buttons get no width constraints, so they keep their intrinsic widths and the
             // last one's leading edge meets the toolbar's. A wrong total would leave slack there
             // or push the button outside.
             toolbar->addConstraint(pin(toolbar, A::Width, R::Equal, width));
             return root;
         }},
        {"equal-widths",
         [] {
             // Three columns filling a row, the middle one twice as wide as each side one.
             auto row = View::create({0, 0, 500, 60});
             auto a = placed(), b = placed(), c = placed();
             for (auto& v : {a, b, c}) {
                 row->addSubview(v);
                 row->addConstraints({make(v, A::Top, R::Equal, row, A::Top, 1, 0),
                                      make(v, A::Height, R::Equal, row, A::Height, 0.5, 0)});
             }
             // With side columns of width w, the row gives w + 10 + 2w + 10 + w = 500, so w is
             // 120. The columns are 120, 240 and 120 wide and start at 0, 130 and 380, each 30
             // high.
             row->addConstraints({make(a, A::Leading, R::Equal, row, A::Leading, 1, 0),
                                  make(b, A::Leading, R::Equal, a, A::Trailing, 1, 10),
                                  make(c, A::Leading, R::Equal, b, A::Trailing, 1, 10),
                                  make(c, A::Trailing, R::Equal, row, A::Trailing, 1, 0),
                                  make(b, A::Width, R::Equal, a, A::Width, 2, 0),
                                  make(c, A::Width, R::Equal, a, A::Width, 1, 0)});
             return row;
         }},
        {"labels-too-long",
         [] {
             // Two labels side by side, 8 apart, in a row too narrow for both: the one that resists less gives.
             auto row = View::create({0, 0, 300, 40});
             auto left = Label::create(), right = Label::create();
             left->setText("A label far too long for half a row");
             right->setText("Another rather long label");
             // Lower than the left label's resistance by a hair, so that which label shrinks is
             // settled by priority and not left to the solver's choice.
             right->setContentCompressionResistancePriority(749, LayoutConstraintAxis::Horizontal);
             for (auto& l : {left, right}) {
                 l->setTranslatesAutoresizingMaskIntoConstraints(false);
                 row->addSubview(l);
                 row->addConstraint(make(l, A::CenterY, R::Equal, row, A::CenterY, 1, 0));
             }
             // The last one is an inequality: the row's end limits the right label without pulling
             // it there. The label still ends at 300, because it shrinks no further than it must.
             row->addConstraints({make(left, A::Leading, R::Equal, row, A::Leading, 1, 0),
                                  make(right, A::Leading, R::Equal, left, A::Trailing, 1, 8),
                                  make(right, A::Trailing, R::LessThanOrEqual, row, A::Trailing, 1, 0)});
             return row;
         }},
    };
    return cases;
}

} // namespace

// Runs each case through both solvers. The layout comes before the records are written, so that
// both sides describe the same finished tree.
TEST(ConstraintLayoutTest, FramesMatchKiwisolverOnTheSameRecords)
{
    for (const auto& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        auto root = c.build();
        root->layoutIfNeeded();
        const auto peer = solvedByPeer(*root, c.name);
        const auto ours = ourFrames(*root);
        // Equal sizes here, together with the lookup of each of our ids below, show that both
        // sides placed exactly the same views. A mismatch ends the test at once, as comparing
        // further would tell nothing.
        ASSERT_EQ(peer.size(), ours.size());
        for (const auto& [id, frame] : ours) {
            ASSERT_TRUE(peer.count(id)) << id;
            const Rect& want = peer.at(id);
            // The two solvers may round differently on the way, so the frames are compared within
            // a millionth of a point.
            EXPECT_NEAR(frame.minX(), want.minX(), 1e-6) << id;
            EXPECT_NEAR(frame.minY(), want.minY(), 1e-6) << id;
            EXPECT_NEAR(frame.width(), want.width(), 1e-6) << id;
            EXPECT_NEAR(frame.height(), want.height(), 1e-6) << id;
        }
        if (c.name == "aspect-1024x768") {
            EXPECT_EQ(root->subviews()[0]->frame(), (Rect{312, 234, 400, 300}));
        }
        if (c.name == "labels-too-long") {
            const auto& left = root->subviews()[0];
            const auto& right = root->subviews()[1];
            EXPECT_EQ(left->frame().width(), left->intrinsicContentSize().width) << "the stronger one keeps its width";
            EXPECT_NEAR(right->frame().maxX(), 300, 1e-9);
            EXPECT_LT(right->frame().width(), right->intrinsicContentSize().width);
        }
    }
}

TEST(ConstraintLayoutTest, ItemsAreComparedInTheHoldersCoordinatesWithBoundsOrigins)
{
    // Worked by hand: a container at (100, 50) scrolled by 20 points holds a fixed view at (10, 10, 100, 100);
    // a view of the root follows its right edge and top, another inside the container its bounds' top.
    auto root = View::create({0, 0, 800, 600});
    auto container = View::create({100, 50, 400, 300});
    // The bounds origin is what scrolls: a subview at y in the container appears in the root at 50
    // + y - 20.
    container->setBounds({0, 20, 400, 300});
    auto inner = View::create({10, 10, 100, 100});
    container->addSubview(inner);
    root->addSubview(container);
    auto follower = placed();
    root->addSubview(follower);
    // The inner view's right edge is 100 + 10 + 100 = 210 in the root, which gives a left of 215,
    // and its top is 50 + 10 - 20 = 40.
    root->addConstraints({make(follower, A::Left, R::Equal, inner, A::Right, 1, 5),
                          make(follower, A::Top, R::Equal, inner, A::Top, 1, 0),
                          make(follower, A::Height, R::Equal, inner, A::Height, 1, 0)});
    follower->addConstraint(pin(follower, A::Width, R::Equal, 50));
    auto top = placed();
    container->addSubview(top);
    // These are held and measured in the container's own coordinates, where its top edge is the
    // bounds origin. The view therefore sits at y = 20 and stays at the visible top as the
    // container scrolls.
    container->addConstraints(
        {make(top, A::Top, R::Equal, container, A::Top, 1, 0), make(top, A::Left, R::Equal, container, A::Left, 1, 8)});
    top->addConstraints({pin(top, A::Width, R::Equal, 10), pin(top, A::Height, R::Equal, 10)});
    root->layoutIfNeeded();
    EXPECT_EQ(follower->frame(), (Rect{215, 40, 50, 100}));
    EXPECT_EQ(top->frame(), (Rect{8, 20, 10, 10}));

    // A transform is not counted; scrolling the container moves what follows it on the next layout.
    inner->setTransform(AffineTransform::scale(2, 2));
    // With the origin back at 0 the inner view's top is 50 + 10 = 60 in the root. The follower's
    // height stays 100 although the inner view is now scaled by two.
    container->setBounds({0, 0, 400, 300});
    root->layoutIfNeeded();
    EXPECT_EQ(follower->frame(), (Rect{215, 60, 50, 100}));
    EXPECT_EQ(top->frame(), (Rect{8, 0, 10, 10}));
}

TEST(ConstraintLayoutTest, AConstantAnimatedGivesFinalFramesAtOnceAndTheCompletionOnTheClock)
{
    // Declared first so that it is destroyed after the window and panel. Its advance calls move
    // the clock that the animation's completion waits for.
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 1024, 768});
    window->makeKeyAndVisible();
    auto panel = placed();
    window->addSubview(panel);
    // A constant of 768 starts the panel just below the window, which is 768 high. The later 468
    // is 768 - 300, which brings the panel's bottom to the window's bottom.
    auto top = make(panel, A::Top, R::Equal, window, A::Top, 1, 768);
    window->addConstraints({top, make(panel, A::Left, R::Equal, window, A::Left, 1, 0),
                            make(panel, A::Width, R::Equal, window, A::Width, 1, 0)});
    panel->addConstraint(pin(panel, A::Height, R::Equal, 300));
    // Lets the pending layout run without moving the clock.
    scope.advance(0);
    EXPECT_EQ(panel->frame(), (Rect{0, 768, 1024, 300}));

    bool finished = false;
    // Changing the constant moves nothing yet. The frame changes in the layoutIfNeeded inside the
    // animation block, and that is what makes the move animated.
    top->setConstant(468);
    View::animateWithDuration(
        0.3, [&] { window->layoutIfNeeded(); }, [&](bool done) { finished = done; });
    EXPECT_EQ(panel->frame(), (Rect{0, 468, 1024, 300})) << "final at once";
    // The view already has its final frame, so the movement on screen lives in the layer's
    // animation.
    EXPECT_NE(panel->layer()->animationForKey("position"), nullptr);
    // The two steps stop on either side of the 0.3 seconds, at 0.29 and 0.31, so the completion
    // can be neither early nor late.
    scope.advance(0.29);
    EXPECT_FALSE(finished);
    scope.advance(0.02);
    EXPECT_TRUE(finished);
}

TEST(ConstraintLayoutTest, LayoutRunsWillLayoutThenSolvedFramesThenLayoutSubviewsThenDidLayout)
{
    std::vector<std::string> calls;
    struct Controller : ViewController {
        // A pointer, because a local class can't use the enclosing function's local variables. It
        // and the width constraint must both be set before the first layout, as
        // viewWillLayoutSubviews uses them unchecked.
        std::vector<std::string>* calls = nullptr;
        LayoutConstraintPtr width;
        void viewWillLayoutSubviews() override
        {
            calls->push_back("will");
            // Changed at the last moment before the solve: a child 120 wide instead of 80 shows
            // that the constraints are solved after this call.
            width->setConstant(120);
        }
        void viewDidLayoutSubviews() override { calls->push_back("did"); }
    };
    auto controller = std::make_shared<Controller>();
    controller->calls = &calls;
    auto view = View::create({0, 0, 300, 100});
    controller->setView(view);
    auto child = placed();
    view->addSubview(child);
    controller->width = pin(child, A::Width, R::Equal, 80);
    child->addConstraint(controller->width);
    view->addConstraints({make(child, A::Left, R::Equal, view, A::Left, 1, 0),
                          make(child, A::Top, R::Equal, view, A::Top, 1, 0),
                          make(child, A::Height, R::Equal, view, A::Height, 1, 0)});
    view->layoutIfNeeded();
    // More than two calls are accepted, and only the order of the first two is fixed.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "will");
    EXPECT_EQ(calls[1], "did");
    EXPECT_EQ(child->frame(), (Rect{0, 0, 120, 100})) << "the constant set in viewWillLayoutSubviews counts";
}

TEST(ConstraintLayoutTest, ATreeMovedIntoAnotherDuringItsOwnLayoutIsLaidOutByTheTreeItJoined)
{
    // A screen's layout that has its container take the screen in (a browser's source header choosing the source
    // whose screen lays out) ends the screen's own constraint system mid-pass: what the pass lays out after that
    // follows the system of the tree the screen joined.
    struct Mover : View {
        static std::shared_ptr<Mover> create() { return make<Mover>(); }
        std::function<void()> onLayout;
        void layoutSubviews() override
        {
            View::layoutSubviews();
            // The step is taken out before it runs, so it runs once even if moving the screen
            // leads to another layout of this view.
            if (auto step = std::exchange(onLayout, nullptr))
                step();
        }
    };
    auto host = View::create({0, 0, 400, 300});
    auto banner = placed();
    host->addSubview(banner);
    host->addConstraints(
        {make(banner, A::Left, R::Equal, host, A::Left, 1, 0), make(banner, A::Top, R::Equal, host, A::Top, 1, 0),
         make(banner, A::Width, R::Equal, host, A::Width, 1, 0), pin(banner, A::Height, R::Equal, 40)});
    // Lays the host out beforehand, so that the screen later joins a tree whose constraints have
    // already been solved.
    host->layoutIfNeeded();

    auto screen = View::create({0, 0, 400, 260});
    auto header = Mover::create();
    header->setFrame({0, 0, 400, 30});
    auto tile = placed();
    auto mark = placed();
    screen->addSubview(header);
    screen->addSubview(tile);
    tile->addSubview(mark);
    screen->addConstraints({make(tile, A::Left, R::Equal, screen, A::Left, 1, 10),
                            make(tile, A::Top, R::Equal, screen, A::Top, 1, 40), pin(tile, A::Width, R::Equal, 50),
                            pin(tile, A::Height, R::Equal, 20)});
    // Kept in a variable because the move changes it: the mark is 50 - 10 = 40 wide at first and
    // 50 - 20 = 30 afterwards.
    auto markWidth = make(mark, A::Width, R::Equal, tile, A::Width, 1, -10);
    tile->addConstraints({make(mark, A::Left, R::Equal, tile, A::Left, 1, 0),
                          make(mark, A::Top, R::Equal, tile, A::Top, 1, 0), markWidth,
                          pin(mark, A::Height, R::Equal, 5)});
    screen->layoutIfNeeded();
    ASSERT_EQ(mark->frame(), (Rect{0, 0, 40, 5}));

    // The header's layout comes before the tile's in the pass: the tile's subviews are placed by the system the
    // screen joined, with the change made after the move.
    header->onLayout = [&] {
        // Runs inside the screen's own layoutIfNeeded, so the rest of that pass goes on under a
        // new root. The constant is changed after the move, so a width still taken from the
        // screen's former system would show as 40.
        host->addSubview(screen);
        markWidth->setConstant(-20);
    };
    // The header was laid out above, so it is marked again to have its layoutSubviews, and with it
    // the move, run in the next pass.
    header->setNeedsLayout();
    screen->layoutIfNeeded();
    EXPECT_EQ(screen->superview(), host.get());
    EXPECT_EQ(mark->frame(), (Rect{0, 0, 30, 5}));
    // Puts the screen below the banner. The tile's frame stays (10, 40, 50, 20) because it is
    // measured in the screen, not in the host.
    screen->setFrame({0, 40, 400, 260});
    host->layoutIfNeeded();
    EXPECT_EQ(banner->frame(), (Rect{0, 0, 400, 40})) << "the host's own constraints hold in its new system";
    EXPECT_EQ(tile->frame(), (Rect{10, 40, 50, 20}));
    EXPECT_EQ(mark->frame(), (Rect{0, 0, 30, 5}));
}

TEST(ConstraintLayoutTest, ActivationRemovalAndIntrinsicSizeChangesUpdateInPlace)
{
    auto root = View::create({0, 0, 400, 300});
    auto box = Sized::create({60, 20});
    root->addSubview(box);
    auto left = make(box, A::Left, R::Equal, root, A::Left, 1, 10);
    auto top = make(box, A::Top, R::Equal, root, A::Top, 1, 10);
    // Activation picks the holder itself, so the constraints need not be added to a view by hand.
    LayoutConstraint::activateConstraints({left, top});
    EXPECT_EQ(left->holder(), root.get()) << "installed on the nearest common ancestor";
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame(), (Rect{10, 10, 60, 20}));

    box->size_ = {90, 25};
    // Tells the layout to read the intrinsic size again after the direct write to size_.
    box->invalidateIntrinsicContentSize();
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame(), (Rect{10, 10, 90, 25}));

    // The edges now stand at 10 and 400 - 10 = 390, which asks for a width of 380 against the
    // intrinsic 90.
    auto right = make(box, A::Right, R::Equal, root, A::Right, 1, -10);
    right->setActive(true);
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame(), (Rect{10, 10, 380, 25})) << "the required edges beat the hugging";
    right->setPriority(200);
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame().width(), 90) << "an optional edge weaker than the hugging gives way";
    LayoutConstraint::deactivateConstraints({right});
    EXPECT_FALSE(right->isActive());
    EXPECT_EQ(root->constraints().size(), 2u);

    // The root's fixed frame is read afresh when it changes.
    root->setFrame({0, 0, 200, 100});
    // The root is 200 wide now, so the centre is at 100. The left edge is released first: kept at
    // 10 with that centre, it would stretch the box to 180.
    auto centre = make(box, A::CenterX, R::Equal, root, A::CenterX, 1, 0);
    left->setActive(false);
    centre->setActive(true);
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame().minX() + box->frame().width() / 2, 100);

    // A view leaving takes the constraints naming it; those inside it stay.
    auto inside = placed();
    // This constraint is held by the box and names only the box and its subview, so it doesn't
    // depend on the root.
    box->addSubview(inside);
    auto insideWidth = make(inside, A::Width, R::Equal, box, A::Width, 1, 0);
    box->addConstraint(insideWidth);
    // The root held the top and centre constraints, and both name the box, so its list ends up
    // empty and they become inactive.
    box->removeFromSuperview();
    EXPECT_TRUE(root->constraints().empty());
    EXPECT_EQ(box->constraints().size(), 1u);
    EXPECT_TRUE(insideWidth->isActive());
    EXPECT_FALSE(top->isActive());
}

TEST(ConstraintLayoutTest, ASubviewBroughtToFrontKeepsItsConstraintsAndTheirUpdates)
{
    auto root = View::create({0, 0, 400, 300});
    auto box = placed();
    auto other = placed();
    other->addSubview(View::create({0, 0, 5, 5}));
    root->addSubview(box);
    root->addSubview(other);
    auto left = make(box, A::Left, R::Equal, root, A::Left, 1, 10);
    LayoutConstraint::activateConstraints({left, make(box, A::Top, R::Equal, root, A::Top, 1, 10),
                                           pin(box, A::Width, R::Equal, 50), pin(box, A::Height, R::Equal, 20),
                                           make(other, A::Left, R::Equal, box, A::Right, 1, 5),
                                           make(other, A::Top, R::Equal, box, A::Top, 1, 0),
                                           pin(other, A::Width, R::Equal, 30), pin(other, A::Height, R::Equal, 30)});
    root->layoutIfNeeded();
    // Reordering must not count as leaving the superview, which would drop the box's constraints.
    // The second call covers a view that is already in front.
    root->bringSubviewToFront(box.get());
    root->bringSubviewToFront(box.get());
    EXPECT_EQ(root->subviews().back(), box);
    EXPECT_EQ(root->layer()->sublayers().back(), box->layer());
    EXPECT_TRUE(left->isActive());
    // Shows that the constraint still drives the layout after the reordering. The box moves to 40
    // and the other view follows at 40 + 50 + 5 = 95.
    left->setConstant(40);
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame(), (Rect{40, 10, 50, 20}));
    EXPECT_EQ(other->frame(), (Rect{95, 10, 30, 30}));
}

TEST(ConstraintLayoutTest, CreationAndInstallationErrorsRaise)
{
    // The two views share no superview. Creation checks only whether the attributes go together,
    // while installation needs a common ancestor.
    auto a = View::create(), b = View::create();
    struct Bad {
        // One pairing that creation must refuse, with its description for the failure message. The
        // first item is the same view in each.
        const char* what;
        A first;
        std::shared_ptr<View> second;
        A secondAttribute;
    };
    const std::vector<Bad> bad = {
        {"a position against a bare constant", A::Left, nullptr, A::NotAnAttribute},
        {"x against y", A::Left, b, A::Top},
        {"leading against left", A::Leading, b, A::Left},
        {"a position against a size", A::CenterX, b, A::Width},
    };
    for (const auto& c : bad) {
        EXPECT_THROW(LayoutConstraint::create(a, c.first, R::Equal, c.second, c.secondAttribute, 1, 0),
                     ns::InvalidArgumentException)
            << c.what;
    }
    // A width may follow a height, since both are sizes.
    EXPECT_NO_THROW(LayoutConstraint::create(a, A::Width, R::Equal, b, A::Height, 0.5, 0));
    EXPECT_NO_THROW(LayoutConstraint::create(a, A::Leading, R::Equal, b, A::Trailing, 1, 8));
    EXPECT_NO_THROW(LayoutConstraint::create(a, A::Trailing, R::Equal, b, A::CenterX, 1, 8))
        << "the centre goes with both";

    auto c = LayoutConstraint::create(a, A::Left, R::Equal, b, A::Left, 1, 0);
    // Caught by hand instead of with EXPECT_THROW because the exception's name is checked too.
    // ADD_FAILURE only records a failure and throws nothing, so it doesn't reach the handler.
    try {
        a->addConstraint(c);
        ADD_FAILURE() << "installed on a view that does not hold both items";
    } catch (const ns::GenericNamedException& e) {
        EXPECT_EQ(e.name(), "NSGenericException");
    }
    EXPECT_THROW(c->setActive(true), ns::GenericNamedException) << "no common ancestor";
    // A failed activation leaves the constraint as it was, inactive.
    EXPECT_FALSE(c->isActive());
}

TEST(ConstraintLayoutTest, OfConflictingRequiredConstraintsTheLaterIsBrokenWithOneLogLine)
{
    std::vector<std::string> lines;
    // The capture writes into the list above, which is declared first and so outlives it.
    ns::LogCapture capture([&](ns::LogLevel, std::string_view text) { lines.emplace_back(text); });
    auto root = View::create({0, 0, 400, 300});
    auto box = placed();
    root->addSubview(box);
    auto first = pin(box, A::Width, R::Equal, 100);
    first->setIdentifier("first-width");
    auto later = pin(box, A::Width, R::Equal, 150);
    later->setIdentifier("later-width");
    // The order of installation matters here: this one goes in first and wins, and the width of
    // 150 goes in last, after the unrelated constraints.
    box->addConstraint(first);
    root->addConstraints({make(box, A::Left, R::Equal, root, A::Left, 1, 0),
                          make(box, A::Top, R::Equal, root, A::Top, 1, 0),
                          make(box, A::Height, R::Equal, root, A::Height, 1, 0)});
    box->addConstraint(later);
    EXPECT_NO_THROW(root->layoutIfNeeded());
    EXPECT_EQ(box->frame().width(), 100) << "the one added last is broken";
    // Breaking a constraint only leaves it out of the solution; it stays installed and active.
    EXPECT_TRUE(later->isActive());
    // The system is made again when the tree changes; the broken one is not reported twice.
    root->addSubview(View::create());
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame().width(), 100);
    std::vector<std::string> conflicts;
    for (const auto& line : lines) {
        // Other log lines may be captured as well, so only the conflict reports are counted. The
        // single one must name both constraints by identifier.
        if (line.find("Unable to satisfy constraints") != std::string::npos) {
            conflicts.push_back(line);
        }
    }
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_NE(conflicts[0].find("later-width"), std::string::npos) << conflicts[0];
    EXPECT_NE(conflicts[0].find("first-width"), std::string::npos) << conflicts[0];
}

TEST(ConstraintLayoutTest, UpdateConstraintsRunsBeforeTheSolveForViewsThatAskedForIt)
{
    struct Growing : View {
        static std::shared_ptr<Growing> create() { return make<Growing>(); }
        LayoutConstraintPtr width;
        int updates = 0;
        void updateConstraints() override
        {
            ++updates;
            // Each run adds 10, so the box's width shows how many updates took effect before the
            // solve: 50 for none, 60 for one.
            width->setConstant(width->constant() + 10);
        }
    };
    auto root = View::create({0, 0, 400, 100});
    auto host = Growing::create();
    host->setFrame({0, 0, 400, 100});
    root->addSubview(host);
    auto box = placed();
    host->addSubview(box);
    // Set before any update can run, because updateConstraints uses it without a check.
    host->width = pin(box, A::Width, R::Equal, 50);
    box->addConstraint(host->width);
    host->addConstraints({make(box, A::Left, R::Equal, host, A::Left, 1, 0),
                          make(box, A::Top, R::Equal, host, A::Top, 1, 0),
                          make(box, A::Height, R::Equal, host, A::Height, 1, 0)});
    root->layoutIfNeeded();
    EXPECT_EQ(host->updates, 0) << "only when asked";
    EXPECT_EQ(box->frame().width(), 50);
    // Only marks the view; the next layout runs the update once and clears the mark.
    host->setNeedsUpdateConstraints();
    EXPECT_TRUE(host->needsUpdateConstraints());
    root->layoutIfNeeded();
    EXPECT_EQ(host->updates, 1);
    EXPECT_FALSE(host->needsUpdateConstraints());
    EXPECT_EQ(box->frame().width(), 60);
}
