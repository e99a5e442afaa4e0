/*
 * Keeps a linear solver in step with the constraints of a view tree and reads the frames back from
 * it. A view gets its variables when a constraint first involves it: a view that translates its
 * autoresizing mask has its frame pinned as input, while the others are placed by the solver.
 * Change calls either edit the solver's rows at once, note a view as stale, or mark the whole
 * system dirty, after which edits are skipped until a rebuild from the tree. update brings
 * everything up to date, stores the solved frames and asks superviews for layout; it sets no frame
 * itself.
 */
#include "platform/ui/kernel/LayoutEngine.h"

#include "platform/foundation/Log.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace ui {

namespace {

using Expression = ConstraintSolver::Expression;
using Relation = ConstraintSolver::Relation;

// Linear priorities: 1000 is required, the rest weigh as they read.
double strengthOf(LayoutPriority priority)
{
    // A priority of 750 weighs 750, anything from 1000 up is required, and a negative one counts
    // as 0.
    return priority >= LayoutPriorityRequired ? ConstraintSolver::kRequired : std::max<double>(priority, 0);
}

Relation relationOf(LayoutRelation relation)
{
    switch (relation) {
    case LayoutRelation::LessThanOrEqual:
        return Relation::LessOrEqual;
    case LayoutRelation::GreaterThanOrEqual:
        return Relation::GreaterOrEqual;
    default:
        return Relation::Equal;
    }
}

bool isHorizontal(LayoutAttribute a)
{
    return a == LayoutAttribute::Left || a == LayoutAttribute::Right || a == LayoutAttribute::Leading ||
           a == LayoutAttribute::Trailing || a == LayoutAttribute::Width || a == LayoutAttribute::CenterX;
}

} // namespace

LayoutEngine::LayoutEngine(View& root) : root_(root) {}

LayoutEngine::~LayoutEngine() = default;

// Finds a view's variables or makes them on first use, with the rows that give them values.
// Whether the view is placed is decided here and not looked at again until the next rebuild.
LayoutEngine::ViewState& LayoutEngine::ensure(View& view)
{
    auto it = views_.find(&view);
    if (it != views_.end()) {
        auto held = it->second.view.lock();
        if (held.get() == &view) {
            return it->second;
        }
        // A view died and another was made at its address: the old one's rows go with a rebuild.
        dirty_ = true;
        views_.erase(it);
    }
    ViewState state;
    state.view = std::static_pointer_cast<View>(view.shared_from_this());
    state.x = solver_.newVariable();
    state.y = solver_.newVariable();
    state.w = solver_.newVariable();
    state.h = solver_.newVariable();
    state.bx = solver_.newVariable();
    state.by = solver_.newVariable();
    state.placed = !view.translatesAutoresizingMaskIntoConstraints();
    view.layoutRegistered_ = true;
    auto& s = views_.emplace(&view, std::move(state)).first->second;
    // The bounds origin is input even for a placed view: the solver finds where the view lies, not
    // how far its content is shifted.
    fixOrigin(s, view.bounds().origin);
    if (s.placed) {
        ++placedCount_;
        addIntrinsic(s, view);
    } else {
        fixFrame(s, view.frame());
    }
    return s;
}

// Pins a variable to a value, as v - value = 0. The slot's old row has to go first, because v = 10
// and v = 20 cannot both be required.
void LayoutEngine::addRequired(Id& slot, Var v, double value)
{
    if (slot) {
        (void)solver_.removeConstraint(slot);
    }
    slot = nextId_++;
    Expression e{{{v, 1.0}}, -value};
    if (solver_.addConstraint(slot, e, Relation::Equal, ConstraintSolver::kRequired) !=
        ConstraintSolver::AddResult::Added) {
        ns::logWarning("[layout] a fixed frame conflicts with required constraints; it is left out of the solve");
        // Zero stands for no row, so a later call does not try to remove one that was refused.
        slot = 0;
    }
}

void LayoutEngine::fixFrame(ViewState& state, const Rect& frame)
{
    // Remembered so that update can tell a real move from a notice that changed nothing.
    state.fixedFrame = frame;
    const Var vars[4] = {state.x, state.y, state.w, state.h};
    const double values[4] = {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height};
    for (int i = 0; i < 4; ++i) {
        addRequired(state.frameIds[i], vars[i], values[i]);
    }
    changed_ = true;
}

void LayoutEngine::fixOrigin(ViewState& state, Point origin)
{
    state.fixedOrigin = origin;
    addRequired(state.originIds[0], state.bx, origin.x);
    addRequired(state.originIds[1], state.by, origin.y);
    changed_ = true;
}

// Gives a view its natural size as two soft limits on each axis. A width of 80 with hugging 250
// and compression resistance 750 becomes w <= 80 at 250 and w >= 80 at 750, so growing is cheaper
// than shrinking. The slots are overwritten, so earlier rows must have been taken out by
// removeIntrinsic.
void LayoutEngine::addIntrinsic(ViewState& state, View& view)
{
    const Size size = view.intrinsicContentSize();
    const double lengths[2] = {size.width, size.height};
    const Var vars[2] = {state.w, state.h};
    for (int axis = 0; axis < 2; ++axis) {
        // A negative length means no natural size on this axis, and its two slots stay as they
        // are.
        if (lengths[axis] < 0) {
            continue;
        }
        const auto a = static_cast<LayoutConstraintAxis>(axis);
        const Expression e{{{vars[axis], 1.0}}, -lengths[axis]};
        // The slots run hug width, resist width, hug height, resist height.
        Id& hug = state.intrinsicIds[axis * 2];
        Id& resist = state.intrinsicIds[axis * 2 + 1];
        hug = nextId_++;
        resist = nextId_++;
        (void)solver_.addConstraint(hug, e, Relation::LessOrEqual, strengthOf(view.contentHuggingPriorityForAxis(a)));
        (void)solver_.addConstraint(resist, e, Relation::GreaterOrEqual,
                                    strengthOf(view.contentCompressionResistancePriorityForAxis(a)));
    }
    changed_ = true;
}

void LayoutEngine::removeIntrinsic(ViewState& state)
{
    for (Id& id : state.intrinsicIds) {
        if (id) {
            (void)solver_.removeConstraint(id);
            id = 0;
        }
    }
    changed_ = true;
}

// Appends factor times the attribute to out, written in the holder's coordinates so that both
// sides of a constraint can be compared. Returns false, with nothing added, for an item outside
// the holder.
bool LayoutEngine::attributeTerms(View& item, long attribute, View& holder, double factor, Expression& out)
{
    if (!item.isDescendantOfView(&holder)) {
        return false;
    }
    const auto a = static_cast<LayoutAttribute>(attribute);
    ViewState& s = ensure(item);
    const bool horizontal = isHorizontal(a);
    const Var size = horizontal ? s.w : s.h;
    // A size is one variable and needs no walk up the tree, as moving between these coordinates
    // only shifts positions.
    if (a == LayoutAttribute::Width || a == LayoutAttribute::Height) {
        out.terms.push_back({size, factor});
        return true;
    }
    // The item's leading edge in the holder's coordinates: its own bounds origin when it is the holder, else
    // its frame origin carried up through each view between, less their bounds origins.
    if (&item == &holder) {
        out.terms.push_back({horizontal ? s.bx : s.by, factor});
    } else {
        out.terms.push_back({horizontal ? s.x : s.y, factor});
        // Each view in between adds its frame origin and takes off its bounds origin. An item at x
        // 10 in a parent at x 100 whose bounds start at 30 lies at 10 + 100 - 30 = 80 in the
        // holder.
        for (View* p = item.superview(); p && p != &holder; p = p->superview()) {
            ViewState& ps = ensure(*p);
            out.terms.push_back({horizontal ? ps.x : ps.y, factor});
            out.terms.push_back({horizontal ? ps.bx : ps.by, -factor});
        }
    }
    // So far the sum is the near edge. With x 10 and width 40, right adds the whole size for 50
    // and the centre adds half for 30.
    switch (a) {
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Bottom:
        out.terms.push_back({size, factor});
        break;
    case LayoutAttribute::CenterX:
    case LayoutAttribute::CenterY:
        out.terms.push_back({size, factor * 0.5});
        break;
    default:
        break;
    }
    return true;
}

// Moves everything to the left of the relation: width == 2 * height + 8 becomes w - 2h - 8 == 0.
// Fails when the first item is gone, the constraint is not held, or an item lies outside the
// holder.
bool LayoutEngine::expressionFor(LayoutConstraint& c, Expression& out)
{
    auto first = c.firstItem();
    View* holder = c.holder();
    if (!first || !holder) {
        return false;
    }
    if (!attributeTerms(*first, static_cast<long>(c.firstAttribute()), *holder, 1.0, out)) {
        return false;
    }
    if (auto second = c.secondItem()) {
        if (!attributeTerms(*second, static_cast<long>(c.secondAttribute()), *holder, -c.multiplier(), out)) {
            return false;
        }
    }
    out.constant = -c.constant();
    return true;
}

std::optional<ConstraintSolver::ConstraintId> LayoutEngine::conflictingWith(LayoutConstraint& c,
                                                                            const Expression& expression)
{
    // Only ever on a conflict: take out the required constraints that share an item, newest first, until the
    // new one fits; the first that makes room is the one it conflicts with.
    std::vector<std::pair<std::uint64_t, LayoutConstraint*>> candidates;
    const View* items[2] = {c.firstItem().get(), c.secondItem().get()};
    for (auto& [key, entry] : installed_) {
        auto other = entry.constraint.lock();
        // Only required rows can refuse another required one; weaker ones give way. Broken entries
        // have no row in the solver to take out.
        if (!other || other.get() == &c || entry.broken || other->priority() < LayoutPriorityRequired) {
            continue;
        }
        const View* theirs[2] = {other->firstItem().get(), other->secondItem().get()};
        bool shares = false;
        for (const View* a : items) {
            for (const View* b : theirs) {
                // The null test keeps two constraints against constants from matching on their
                // absent second items.
                shares = shares || (a && a == b);
            }
        }
        if (shares) {
            candidates.emplace_back(other->installedOrder_, other.get());
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Bounds the work, as each candidate costs several solver changes; a conflict with an older
    // one is then reported without its name.
    if (candidates.size() > 32) {
        candidates.resize(32);
    }
    const Id probe = nextId_++;
    for (auto& [order, other] : candidates) {
        Installed& entry = installed_[other];
        Expression theirs;
        if (!expressionFor(*other, theirs)) {
            continue;
        }
        (void)solver_.removeConstraint(entry.id);
        const bool fits = solver_.addConstraint(probe, expression, relationOf(c.relation()),
                                                ConstraintSolver::kRequired) == ConstraintSolver::AddResult::Added;
        // The probe has to leave before the candidate returns, since the two cannot both hold.
        // That also frees its id for the next round.
        if (fits) {
            (void)solver_.removeConstraint(probe);
        }
        if (solver_.addConstraint(entry.id, theirs, relationOf(other->relation()), ConstraintSolver::kRequired) !=
            ConstraintSolver::AddResult::Added) {
            // Cannot happen for a system that held it a moment ago; if it does, it is broken, not lost unsaid.
            entry.broken = true;
            ns::logWarning("[layout] " + other->describe() + " could not be put back after a conflict check");
        }
        if (fits) {
            return entry.id;
        }
    }
    return std::nullopt;
}

// Puts one constraint into the solver. It is recorded in installed_ even when left out, flagged as
// broken, so that uninstall finds it and knows there is no row to remove.
void LayoutEngine::add(LayoutConstraint& c)
{
    Expression e;
    Installed entry;
    entry.constraint = std::static_pointer_cast<LayoutConstraint>(c.shared_from_this());
    if (!expressionFor(c, e)) {
        ns::logWarning("[layout] " + c.describe() + " names a view outside the view that holds it; left out");
        entry.broken = true;
        installed_[&c] = entry;
        return;
    }
    entry.id = nextId_++;
    const auto result = solver_.addConstraint(entry.id, e, relationOf(c.relation()), strengthOf(c.priority()));
    if (result != ConstraintSolver::AddResult::Added) {
        entry.broken = true;
        // The flag lives on the constraint, not in this engine's entry, so it survives a rebuild
        // and the costly search and the message come once per constraint.
        if (!c.conflictLogged_) {
            c.conflictLogged_ = true;
            std::string other = "the constraints already installed";
            if (auto id = conflictingWith(c, e)) {
                for (auto& [key, installed] : installed_) {
                    if (installed.id == *id) {
                        if (auto o = installed.constraint.lock()) {
                            other = o->describe();
                        }
                    }
                }
            }
            ns::logWarning("[layout] Unable to satisfy constraints: breaking " + c.describe() +
                           ", which conflicts with " + other);
        }
    }
    installed_[&c] = entry;
    changed_ = true;
}

void LayoutEngine::install(LayoutConstraint& c)
{
    // While dirty nothing is added, because the rebuild collects each held constraint from the
    // views themselves.
    if (!dirty_) {
        add(c);
    }
}

void LayoutEngine::uninstall(LayoutConstraint& c)
{
    auto it = installed_.find(&c);
    if (it == installed_.end()) {
        return;
    }
    // A dirty system is about to be reset as a whole, so only the entry is dropped.
    if (!dirty_ && it->second.id && !it->second.broken) {
        (void)solver_.removeConstraint(it->second.id);
    }
    installed_.erase(it);
    changed_ = true;
}

void LayoutEngine::refresh(LayoutConstraint& c)
{
    if (dirty_) {
        return;
    }
    // A new constant or priority is a new row. A constraint broken before gets another chance
    // here, as its new values may fit.
    uninstall(c);
    add(c);
}

void LayoutEngine::intrinsicContentSizeChanged(View& view)
{
    if (dirty_) {
        return;
    }
    auto it = views_.find(&view);
    // A pinned view has no intrinsic rows, and one not yet known has its size read when ensure
    // first meets it.
    if (it != views_.end() && it->second.placed) {
        removeIntrinsic(it->second);
        addIntrinsic(it->second, view);
    }
}

void LayoutEngine::geometryChanged(View& view)
{
    if (!dirty_) {
        // Only the address is kept. Several changes before the next update cost one check, and
        // update goes through the weak pointer before it touches the view.
        stale_.insert(&view);
    }
}

void LayoutEngine::translationChanged(View&)
{
    // The view changes between pinned and placed, which alters the kind of rows it has, so the
    // system is built anew.
    dirty_ = true;
}

void LayoutEngine::rebuild()
{
    // Cleared first, because ensure may set it again while the constraints are added.
    dirty_ = false;
    changed_ = true;
    solver_.reset();
    views_.clear();
    installed_.clear();
    stale_.clear();
    placedCount_ = 0;
    // Ids start at 1, as 0 means no row.
    nextId_ = 1;
    std::vector<LayoutConstraint*> all;
    std::vector<View*> pending{&root_};
    while (!pending.empty()) {
        View* v = pending.back();
        pending.pop_back();
        for (const auto& c : v->constraints()) {
            if (c->holder() == v) {
                all.push_back(c.get());
            }
        }
        for (const auto& sub : v->subviews()) {
            pending.push_back(sub.get());
        }
    }
    // The walk finds constraints by their place in the tree. Adding them by age instead makes the
    // later of two conflicting required ones the one refused, as when they were installed one by
    // one.
    std::stable_sort(all.begin(), all.end(), [](const LayoutConstraint* a, const LayoutConstraint* b) {
        return a->installedOrder_ < b->installedOrder_;
    });
    for (LayoutConstraint* c : all) {
        add(*c);
    }
}

void LayoutEngine::update()
{
    try {
        if (dirty_) {
            rebuild();
        }
        for (const View* v : stale_) {
            // A view no constraint involves has no entry, and its geometry does not matter here.
            auto it = views_.find(v);
            if (it == views_.end()) {
                continue;
            }
            auto view = it->second.view.lock();
            if (!view || view.get() != v) {
                // The view that was noted is gone, and perhaps another lives at its address; its
                // rows can only be shed by a rebuild.
                dirty_ = true;
                continue;
            }
            ViewState& s = it->second;
            if (!(view->bounds().origin == s.fixedOrigin)) {
                fixOrigin(s, view->bounds().origin);
            }
            // A placed view's frame is a result, not an input, so a change to it is not fed back.
            if (!s.placed && !(view->frame() == s.fixedFrame)) {
                fixFrame(s, view->frame());
            }
        }
        stale_.clear();
        // Asked again because the loop above may have found a dead view.
        if (dirty_) {
            rebuild();
        }
    } catch (const std::exception& e) {
        // A layout never throws: the solver's own failures leave the frames as they are.
        ns::logError(std::string("[layout] the constraint system failed: ") + e.what());
        // The solver may have stopped halfway through a change, so the next update starts from an
        // empty one.
        dirty_ = true;
        return;
    }
    if (!changed_) {
        return;
    }
    changed_ = false;
    for (auto& [key, s] : views_) {
        if (!s.placed) {
            continue;
        }
        auto view = s.view.lock();
        if (!view) {
            continue;
        }
        // Clears rounding noise: 1e-12 becomes 0, while 0.5 stays. Sizes are also kept from going
        // below 0, so a solved width of -3 is stored as 0.
        auto snap = [](double v) { return std::fabs(v) < 1e-9 ? 0.0 : v; };
        const Rect solved{snap(solver_.value(s.x)), snap(solver_.value(s.y)), std::max(0.0, snap(solver_.value(s.w))),
                          std::max(0.0, snap(solver_.value(s.h)))};
        s.solved = solved;
        // Layout is asked for only where the frame differs, so a solve that moves nothing causes
        // no further pass.
        if (!(view->frame() == solved)) {
            if (View* parent = view->superview()) {
                parent->setNeedsLayout();
            }
        }
    }
}

// Gives the frame of the last completed update, without solving. Empty for a pinned view and for
// one no constraint involves, whose frames are not the solver's to set.
std::optional<Rect> LayoutEngine::solvedFrame(const View& view) const
{
    auto it = views_.find(&view);
    if (it == views_.end() || !it->second.placed) {
        return std::nullopt;
    }
    return it->second.solved;
}

} // namespace ui
