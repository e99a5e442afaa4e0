// Constraint layout of a list of 40 theme rows (about 1,000 constraints) in a 1024 x 768 window: the window widened
// by one point and laid out again, and one constant changed and laid out again, each against setting the same
// frames directly (the ceiling: what any layout has to do at least). Goal: under 2 ms a pass. Each run reports the
// median pass of both sides and their ratio.
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using A = ui::LayoutAttribute;
using R = ui::LayoutRelation;

// Reads as a.aa r m * b.ba + k. With m 0.1 and k 0 on two widths, a is a tenth as wide as b, so
// 102.4 in a row 1024 wide.
ui::LayoutConstraintPtr c(const std::shared_ptr<ui::View>& a, A aa, R r, const std::shared_ptr<ui::View>& b, A ba,
                          double m, double k)
{
    return ui::LayoutConstraint::create(a, aa, r, b, ba, m, k);
}

// Fixes one attribute to the constant k. There is no second view, so the multiplier of 1 has
// nothing to scale.
ui::LayoutConstraintPtr pin(const std::shared_ptr<ui::View>& a, A aa, double k)
{
    return ui::LayoutConstraint::create(a, aa, R::Equal, nullptr, A::NotAnAttribute, 1, k);
}

// Autoresizing is not turned into constraints here, so it can't compete with the ones the list
// adds for the view.
std::shared_ptr<ui::View> placed()
{
    auto v = ui::View::create();
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    return v;
}

// A row like a theme list's: the theme's name, five swatches sharing the middle, a like button and its count.
struct List {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> list;
    // The height constraint of row 0, kept so that BM_OneConstantChanged can alter it after the
    // tree is built.
    ui::LayoutConstraintPtr firstRowHeight;
    // The order is the list, then for each row the row itself, name, like button, count and five
    // swatches: 1 + 40 * 9 = 361 views. The same constructor builds both kinds of tree, so an
    // index means the same view in each, and setFrames depends on that.
    std::vector<std::shared_ptr<ui::View>> views; // every placed view
    // Counted whether or not they are installed: 4 for the list and 32 for each row, 4 + 40 * 32 =
    // 1,284.
    std::size_t constraints = 0;
    bool installed;

    // None builds the same views in the same order but gives them no constraints, for the side
    // whose frames are set by hand.
    enum class Constraints { Installed, None };
    explicit List(Constraints constraints = Constraints::Installed) : installed(constraints == Constraints::Installed)
    {
        window = ui::Window::create({0, 0, 1024, 768});
        list = placed();
        window->addSubview(list);
        add(window,
            {c(list, A::Leading, R::Equal, window, A::Leading, 1, 0),
             c(list, A::Trailing, R::Equal, window, A::Trailing, 1, 0), c(list, A::Top, R::Equal, window, A::Top, 1, 0),
             c(list, A::Bottom, R::Equal, window, A::Bottom, 1, 0)});
        views.push_back(list);
        std::shared_ptr<ui::View> above;
        for (int i = 0; i < 40; ++i) {
            auto row = placed();
            list->addSubview(row);
            views.push_back(row);
            auto height = pin(row, A::Height, 60);
            if (i == 0)
                firstRowHeight = height;
            add(row, {height});
            // Each row hangs from the one above with a gap of 1, so at height 60 row i starts at
            // 61 * i and the last ends at 39 * 61 + 60 = 2439. No constraint ties the last row to
            // the list's bottom, so running past the window's 768 causes no conflict.
            add(list, {c(row, A::Leading, R::Equal, list, A::Leading, 1, 0),
                       c(row, A::Trailing, R::Equal, list, A::Trailing, 1, 0),
                       above ? c(row, A::Top, R::Equal, above, A::Bottom, 1, 1)
                             : c(row, A::Top, R::Equal, list, A::Top, 1, 0)});
            auto name = ui::Label::create();
            name->setText("Theme " + std::to_string(i));
            name->setTranslatesAutoresizingMaskIntoConstraints(false);
            auto like = ui::Button::buttonWithType(ui::ButtonType::System);
            like->setTitle(std::string("Like"), ui::ControlStateNormal);
            like->setTranslatesAutoresizingMaskIntoConstraints(false);
            auto count = ui::Label::create();
            count->setText(std::to_string(100 + i));
            count->setTranslatesAutoresizingMaskIntoConstraints(false);
            for (const auto& v :
                 {std::shared_ptr<ui::View>(name), std::shared_ptr<ui::View>(like), std::shared_ptr<ui::View>(count)}) {
                row->addSubview(v);
                views.push_back(v);
                add(row, {c(v, A::CenterY, R::Equal, row, A::CenterY, 1, 0)});
            }
            // Negative constants move a trailing edge inwards: the button ends 15 before the row
            // does, and the count ends 8 before the button starts.
            add(row, {c(name, A::Leading, R::Equal, row, A::Leading, 1, 15),
                      c(like, A::Trailing, R::Equal, row, A::Trailing, 1, -15),
                      c(count, A::Trailing, R::Equal, like, A::Leading, 1, -8)});
            std::shared_ptr<ui::View> left;
            for (int s = 0; s < 5; ++s) {
                auto swatch = placed();
                row->addSubview(swatch);
                views.push_back(swatch);
                // Top and bottom are both tied to the row, so a swatch is 20 shorter than it: 40
                // in a row of 60, 41 in a row of 61. Only the first swatch refers to the name, and
                // by an inequality, because the chain's position is fixed from its other end.
                add(row, {c(swatch, A::Top, R::Equal, row, A::Top, 1, 10),
                          c(swatch, A::Bottom, R::Equal, row, A::Bottom, 1, -10),
                          c(swatch, A::Width, R::Equal, row, A::Width, 0.1, 0),
                          left ? c(swatch, A::Leading, R::Equal, left, A::Trailing, 1, 2)
                               : c(swatch, A::Leading, R::GreaterThanOrEqual, name, A::Trailing, 1, 20)});
                left = swatch;
            }
            // The last swatch's trailing edge places the whole chain. At width 1024 it lies at 512
            // + 150 = 662; five swatches of 102.4 and four gaps of 2 take 520, so the first starts
            // at 142. Widening the window by a point therefore moves and resizes every swatch.
            add(row, {c(count, A::Leading, R::GreaterThanOrEqual, left, A::Trailing, 1, 20),
                      c(left, A::Trailing, R::Equal, row, A::CenterX, 1, 150)});
            above = row;
        }
        // Laid out once here, so frames() can be read as soon as the list is made.
        window->layoutIfNeeded();
    }
    // Counts before looking at installed, so the constraints counter doesn't depend on the kind of
    // tree.
    void add(const std::shared_ptr<ui::View>& holder, std::vector<ui::LayoutConstraintPtr> list)
    {
        constraints += list.size();
        if (installed)
            holder->addConstraints(list);
    }
    std::vector<ui::Rect> frames() const
    {
        std::vector<ui::Rect> out;
        for (const auto& v : views)
            out.push_back(v->frame());
        return out;
    }
    // The frames must come from frames() of a List built the same way: entry i goes to view i, and
    // there must be at least as many entries as views.
    void setFrames(const std::vector<ui::Rect>& frames) const
    {
        for (std::size_t i = 0; i < views.size(); ++i)
            views[i]->setFrame(frames[i]);
    }
};

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Times `change` (the layout pass) and `direct` (the same frames set by hand on a tree of the same views without
// constraints) on alternate passes.
template <class Change, class Direct> void compare(benchmark::State& state, List& list, Change change, Direct direct)
{
    std::vector<double> solved, set;
    bool flip = false;
    for (auto _ : state) {
        // The first pass runs with flip true. Both benchmarks leave the solved tree in the
        // flip-false state, so that pass already makes a real change, and each later one undoes
        // the one before.
        flip = !flip;
        // Each side's pass is one turn of the main loop, as in the program, where the turn also runs the window's
        // layout pass that the frames asked for.
        auto t0 = std::chrono::steady_clock::now();
        change(flip);
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Common);
        auto t1 = std::chrono::steady_clock::now();
        direct(flip);
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Common);
        auto t2 = std::chrono::steady_clock::now();
        solved.push_back(seconds(t1 - t0));
        set.push_back(seconds(t2 - t1));
        // Only the solved side counts as the iteration's time. The direct side shows up in the
        // counters alone.
        state.SetIterationTime(seconds(t1 - t0));
    }
    // Takes the vector by value, since nth_element reorders it. It needs at least one value, and
    // for an even count it picks the upper of the middle two: index 2 of 4.
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double a = median(solved), b = median(set);
    state.counters["constraints"] = double(list.constraints);
    state.counters["layout_ms"] = a * 1e3;
    state.counters["direct_ms"] = b * 1e3;
    state.counters["ratio"] = b > 0 ? a / b : 0;
}

void BM_WidenedOnePoint(benchmark::State& state)
{
    List list;
    List plain(List::Constraints::None);
    const auto narrow = list.frames();
    // Records the wide frames and leaves the window at 1025, so the first timed pass, which sets
    // 1024, has work to do.
    list.window->setFrame({0, 0, 1025, 768});
    list.window->layoutIfNeeded();
    const auto wide = list.frames();
    compare(
        state, list,
        [&](bool flip) {
            list.window->setFrame({0, 0, flip ? 1024.0 : 1025.0, 768});
            list.window->layoutIfNeeded();
        },
        [&](bool flip) {
            // The plain tree's window is resized too, so both sides bear the cost of the window's
            // own frame change.
            plain.window->setFrame({0, 0, flip ? 1024.0 : 1025.0, 768});
            plain.setFrames(flip ? narrow : wide);
        });
}
// Manual time is needed because compare hands over each iteration's time itself.
BENCHMARK(BM_WidenedOnePoint)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OneConstantChanged(benchmark::State& state)
{
    List list;
    List plain(List::Constraints::None);
    const auto before = list.frames();
    // One point more on row 0 pushes each later row down by one: row 39 moves from 2379 to 2380.
    // The single constant thus changes frames through the whole list, and the tree is left at 61
    // for the first timed pass to set back to 60.
    list.firstRowHeight->setConstant(61);
    list.window->layoutIfNeeded();
    const auto after = list.frames();
    compare(
        state, list,
        [&](bool flip) {
            list.firstRowHeight->setConstant(flip ? 60 : 61);
            list.window->layoutIfNeeded();
        },
        [&](bool flip) { plain.setFrames(flip ? before : after); });
}
BENCHMARK(BM_OneConstantChanged)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
