#pragma once

#include "platform/ui/kernel/ConstraintSolver.h"
#include "platform/ui/kernel/Geometry.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace ui {

class View;
class LayoutConstraint;

// The constraint system of one view tree, owned by the tree's topmost view. Installing, removing and changing
// constraints and the frames of views they name update the solver in place; a change of the tree itself
// (views added or taken away) has the system rebuilt at the next layout.
class LayoutEngine {
public:
    explicit LayoutEngine(View& root);
    ~LayoutEngine();

    void invalidate() { dirty_ = true; }
    void install(LayoutConstraint& constraint);
    void uninstall(LayoutConstraint& constraint);
    // The constant or the priority changed.
    void refresh(LayoutConstraint& constraint);
    void intrinsicContentSizeChanged(View& view);
    // A fixed frame or a bounds origin the system reads has moved.
    void geometryChanged(View& view);
    void translationChanged(View& view);

    // Brings the solution up to date; every view whose solved frame differs from its frame has its superview
    // marked for layout.
    void update();
    // Where the solution puts a view placed by constraints (in its superview's coordinates).
    std::optional<Rect> solvedFrame(const View& view) const;
    bool placesAnyView() const { return placedCount_ > 0; }
    const ConstraintSolver& solver() const { return solver_; }

private:
    using Var = ConstraintSolver::Variable;
    using Id = ConstraintSolver::ConstraintId;
    struct ViewState {
        std::weak_ptr<View> view;
        Var x, y, w, h, bx, by;
        bool placed = false;
        Rect fixedFrame;
        Point fixedOrigin;
        Id frameIds[4] = {0, 0, 0, 0};
        Id originIds[2] = {0, 0};
        Id intrinsicIds[4] = {0, 0, 0, 0};
        std::optional<Rect> solved;
    };
    struct Installed {
        std::weak_ptr<LayoutConstraint> constraint;
        Id id = 0;
        bool broken = false;
    };

    void rebuild();
    ViewState& ensure(View& view);
    void fixFrame(ViewState& state, const Rect& frame);
    void fixOrigin(ViewState& state, Point origin);
    void addIntrinsic(ViewState& state, View& view);
    void removeIntrinsic(ViewState& state);
    void addRequired(Id& slot, Var v, double value);
    [[nodiscard]] bool expressionFor(LayoutConstraint& constraint, ConstraintSolver::Expression& out);
    bool attributeTerms(View& item, long attribute, View& holder, double factor, ConstraintSolver::Expression& out);
    void add(LayoutConstraint& constraint);
    std::optional<Id> conflictingWith(LayoutConstraint& constraint, const ConstraintSolver::Expression& expression);

    View& root_;
    ConstraintSolver solver_;
    bool dirty_ = true;
    bool changed_ = true;
    Id nextId_ = 1;
    std::size_t placedCount_ = 0;
    std::unordered_map<const View*, ViewState> views_;
    std::unordered_map<const LayoutConstraint*, Installed> installed_;
    std::unordered_set<const View*> stale_;
};

} // namespace ui
