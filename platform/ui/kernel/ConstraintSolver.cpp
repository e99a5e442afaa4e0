/*
 * Solves linear constraints of differing strengths with an incremental simplex method, in the
 * manner of Cassowary. Each entry of rows_ states a basic symbol as a constant plus multiples of
 * non-basic symbols, which count as zero, so a variable's value is just its row's constant. Adding
 * a constraint turns it into a row, picks a symbol to solve for and puts the result into the other
 * rows; removing one takes its cost and its marker's row out. Both end by pivoting until
 * objective_, the weighted sum of the errors of the non-required constraints, cannot fall further.
 */
#include "platform/ui/kernel/ConstraintSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ui {

namespace {

// Coefficients and constants smaller than this count as zero: 0.1 + 0.2 - 0.3 leaves about 5.6e-17
// in doubles, which must not pass for a real term.
constexpr double kEpsilon = 1e-8;

bool nearZero(double v)
{
    return std::fabs(v) < kEpsilon;
}

} // namespace

// Cells are kept sorted by symbol, which the binary search relies on. A symbol that is absent has
// coefficient 0.
double ConstraintSolver::Row::coefficientFor(Symbol s) const
{
    auto it = std::lower_bound(cells.begin(), cells.end(), s, [](const auto& c, Symbol k) { return c.first < k; });
    return it != cells.end() && it->first == s ? it->second : 0.0;
}

// Adds to a coefficient already there and drops the cell when the sum cancels, so cancelled
// symbols do not linger as candidates for a pivot.
void ConstraintSolver::Row::insert(Symbol s, double coefficient)
{
    auto it = std::lower_bound(cells.begin(), cells.end(), s, [](const auto& c, Symbol k) { return c.first < k; });
    if (it != cells.end() && it->first == s) {
        it->second += coefficient;
        if (nearZero(it->second)) {
            cells.erase(it);
        }
    } else if (!nearZero(coefficient)) {
        cells.insert(it, {s, coefficient});
    }
}

// Adds `coefficient` times the other row to this one; terms that cancel are left out of the merged
// list.
void ConstraintSolver::Row::insertRow(const Row& other, double coefficient)
{
    constant += other.constant * coefficient;
    // Both are sorted: merge instead of inserting one by one.
    std::vector<std::pair<Symbol, double>> merged;
    merged.reserve(cells.size() + other.cells.size());
    auto a = cells.begin();
    auto b = other.cells.begin();
    while (a != cells.end() || b != other.cells.end()) {
        if (b == other.cells.end() || (a != cells.end() && a->first < b->first)) {
            merged.push_back(*a++);
        } else if (a == cells.end() || b->first < a->first) {
            const double c = b->second * coefficient;
            if (!nearZero(c)) {
                merged.emplace_back(b->first, c);
            }
            ++b;
        } else {
            const double c = a->second + b->second * coefficient;
            if (!nearZero(c)) {
                merged.emplace_back(a->first, c);
            }
            ++a;
            ++b;
        }
    }
    cells = std::move(merged);
}

void ConstraintSolver::Row::remove(Symbol s)
{
    auto it = std::lower_bound(cells.begin(), cells.end(), s, [](const auto& c, Symbol k) { return c.first < k; });
    if (it != cells.end() && it->first == s) {
        cells.erase(it);
    }
}

void ConstraintSolver::Row::reverseSign()
{
    constant = -constant;
    for (auto& c : cells) {
        c.second = -c.second;
    }
}

// Reads the row as 0 = constant + terms and rewrites it as s = the rest. From 0 = 6 - 2s + 4t the
// factor is -1 / -2 = 0.5, giving s = 3 + 2t. The symbol must be in the row, or this divides by
// zero.
void ConstraintSolver::Row::solveFor(Symbol s)
{
    const double coefficient = -1.0 / coefficientFor(s);
    remove(s);
    constant *= coefficient;
    for (auto& c : cells) {
        c.second *= coefficient;
    }
}

// Takes a row that states lhs and makes it state rhs. From lhs = 10 - 2rhs, adding -lhs gives 0 =
// 10 - lhs - 2rhs, and so rhs = 5 - 0.5lhs.
void ConstraintSolver::Row::solveFor(Symbol lhs, Symbol rhs)
{
    insert(lhs, -1.0);
    solveFor(rhs);
}

// Replaces s by its own row: 4 + 3s with s = 2 + t becomes 10 + 3t.
void ConstraintSolver::Row::substitute(Symbol s, const Row& row)
{
    const double coefficient = coefficientFor(s);
    if (coefficient != 0.0) {
        remove(s);
        insertRow(row, coefficient);
    }
}

ConstraintSolver::ConstraintSolver() = default;
ConstraintSolver::~ConstraintSolver() = default;

void ConstraintSolver::reset()
{
    // Numbering restarts at 1 because 0 stands for no symbol throughout. Variables handed out
    // earlier are void: their indexes will be given out again.
    next_ = 1;
    variables_.clear();
    rows_.clear();
    constraints_.clear();
    objective_ = Row{};
}

ConstraintSolver::Variable ConstraintSolver::newVariable()
{
    variables_.push_back(makeSymbol(Kind::External));
    return static_cast<Variable>(variables_.size() - 1);
}

double ConstraintSolver::value(Variable variable) const
{
    if (variable >= variables_.size()) {
        return 0;
    }
    auto it = rows_.find(variables_[variable]);
    // A variable with no row is non-basic and so sits at zero. An unknown index gives 0 as well.
    return it == rows_.end() ? 0.0 : it->second.constant;
}

ConstraintSolver::AddResult ConstraintSolver::addConstraint(ConstraintId id, const Expression& expression,
                                                            Relation relation, double strength)
{
    if (constraints_.count(id)) {
        return AddResult::Duplicate;
    }
    Tag tag;
    // The clamped strength is stored in the tag because removal must subtract exactly the weight
    // that createRow() added.
    tag.strength = std::min(strength, kRequired);
    Row row = createRow(expression, relation, tag.strength, tag);
    Symbol subject = chooseSubject(row, tag);
    if (subject == 0) {
        // Only dummies left means the required constraints already fix the expression. With x = 10
        // in place, a second x = 10 leaves constant 0 and is redundant, but x = 20 leaves 10 and
        // contradicts it.
        const bool allDummies = std::all_of(row.cells.begin(), row.cells.end(),
                                            [](const auto& c) { return kindOf(c.first) == Kind::Dummy; });
        if (allDummies) {
            if (!nearZero(row.constant)) {
                return AddResult::Unsatisfiable;
            }
            subject = tag.marker;
        }
    }
    // Only required constraints get here: a weaker one has two symbols of its own with opposite
    // signs, so one of them is always negative and can be the subject.
    if (subject == 0) {
        if (!addWithArtificialVariable(std::move(row))) {
            return AddResult::Unsatisfiable;
        }
    } else {
        row.solveFor(subject);
        // Done before the row is stored: the subject may already appear in other rows as a
        // non-basic symbol, and a basic symbol must appear in no row's terms.
        substitute(subject, row);
        rows_[subject] = std::move(row);
    }
    constraints_[id] = tag;
    optimize(objective_);
    return AddResult::Added;
}

ConstraintSolver::Row ConstraintSolver::createRow(const Expression& expression, Relation relation, double strength,
                                                  Tag& tag)
{
    Row row;
    row.constant = expression.constant;
    for (const Term& term : expression.terms) {
        // Terms with an unknown variable or a negligible coefficient are skipped without an error.
        if (nearZero(term.coefficient) || term.variable >= variables_.size()) {
            continue;
        }
        const Symbol s = variables_[term.variable];
        auto basic = rows_.find(s);
        if (basic != rows_.end()) {
            // A basic variable is replaced by its row, so the new row holds non-basic symbols
            // only.
            row.insertRow(basic->second, term.coefficient);
        } else {
            row.insert(s, term.coefficient);
        }
    }
    const bool required = strength >= kRequired;
    if (relation == Relation::Equal) {
        if (required) {
            // A dummy is never chosen to enter the basis, so it stays at zero and the equality
            // holds exactly. It is there to mark the constraint for removal.
            tag.marker = makeSymbol(Kind::Dummy);
            row.insert(tag.marker, 1.0);
        } else {
            tag.marker = makeSymbol(Kind::Error);
            tag.other = makeSymbol(Kind::Error);
            // The two errors take up the excess and the shortfall: an expression that comes to 3
            // gives marker 3 and other 0, at a cost of 3 times the strength.
            row.insert(tag.marker, -1.0);
            row.insert(tag.other, 1.0);
            objective_.insert(tag.marker, strength);
            objective_.insert(tag.other, strength);
        }
    } else {
        // Slacks are never negative, so expression + slack = 0 means the expression is at most 0,
        // and expression - slack = 0 means at least 0. For x - 100 at most 0, the solved row is x
        // = 100 - slack.
        const double coefficient = relation == Relation::LessOrEqual ? 1.0 : -1.0;
        tag.marker = makeSymbol(Kind::Slack);
        row.insert(tag.marker, coefficient);
        if (!required) {
            tag.other = makeSymbol(Kind::Error);
            row.insert(tag.other, -coefficient);
            objective_.insert(tag.other, strength);
        }
    }
    // The row equals zero, so flipping every sign changes nothing in meaning. A non-negative
    // constant is what chooseSubject() and the artificial variable start from.
    if (row.constant < 0) {
        row.reverseSign();
    }
    return row;
}

ConstraintSolver::Symbol ConstraintSolver::chooseSubject(const Row& row, const Tag& tag) const
{
    // A variable is preferred because it may take any sign. A slack or error must have a negative
    // coefficient, so that solving for it keeps the non-negative constant. Returns 0 when neither
    // is found.
    for (const auto& c : row.cells) {
        if (kindOf(c.first) == Kind::External) {
            return c.first;
        }
    }
    for (Symbol s : {tag.marker, tag.other}) {
        const Kind k = s ? kindOf(s) : Kind::Invalid;
        if ((k == Kind::Slack || k == Kind::Error) && row.coefficientFor(s) < 0) {
            return s;
        }
    }
    return 0;
}

// Gives the row a temporary basic symbol and minimises that symbol's value. The constraint can be
// met together with the others only if the minimum is zero.
bool ConstraintSolver::addWithArtificialVariable(Row row)
{
    const Symbol art = makeSymbol(Kind::Slack);
    Row artificial = row;
    rows_[art] = std::move(row);
    // While this is set, substitute() updates the local objective along with the table, which is
    // how optimize() sees its pivots take effect.
    artificial_ = &artificial;
    optimize(artificial);
    artificial_ = nullptr;
    const bool success = nearZero(artificial.constant);
    auto it = rows_.find(art);
    if (it != rows_.end()) {
        Row basic = std::move(it->second);
        rows_.erase(it);
        if (basic.cells.empty()) {
            return success;
        }
        // The temporary symbol is still basic, so it is swapped for a slack or error of its row.
        // With only dummies left there is nothing to swap in.
        Symbol entering = 0;
        for (const auto& c : basic.cells) {
            const Kind k = kindOf(c.first);
            if (k == Kind::Slack || k == Kind::Error) {
                entering = c.first;
                break;
            }
        }
        if (entering == 0) {
            return false;
        }
        basic.solveFor(art, entering);
        substitute(entering, basic);
        rows_[entering] = std::move(basic);
    }
    // Cleared from every row and the objective, so the temporary symbol can never enter the basis
    // again.
    for (auto& [symbol, r] : rows_) {
        r.remove(art);
    }
    objective_.remove(art);
    return success;
}

void ConstraintSolver::substitute(Symbol s, const Row& row)
{
    for (auto& entry : rows_) {
        entry.second.substitute(s, row);
    }
    objective_.substitute(s, row);
    if (artificial_) {
        artificial_->substitute(s, row);
    }
}

void ConstraintSolver::pivot(Symbol leaving, Symbol entering)
{
    Row row = std::move(rows_.at(leaving));
    // The old row goes before the substitution, and the new one is stored after it, so neither is
    // rewritten by its own equation.
    rows_.erase(leaving);
    row.solveFor(leaving, entering);
    substitute(entering, row);
    rows_[entering] = std::move(row);
}

// Each pass raises a symbol that lowers the cost until a row stops it, and swaps the two. It
// throws when no row sets a limit. The objective passed must be objective_ or the one artificial_
// points to, as only these follow the pivots.
void ConstraintSolver::optimize(Row& objective)
{
    for (;;) {
        const Symbol entering = enteringSymbol(objective);
        if (entering == 0) {
            return;
        }
        const Symbol leaving = leavingRow(entering);
        if (leaving == 0) {
            throw std::logic_error("the objective is unbounded");
        }
        pivot(leaving, entering);
    }
}

// A negative coefficient means that raising the symbol from zero lowers the cost. Taking the first
// in symbol order, with the tie rule of leavingRow(), is the smallest-index rule, which keeps
// pivots of zero gain from cycling.
ConstraintSolver::Symbol ConstraintSolver::enteringSymbol(const Row& objective) const
{
    for (const auto& c : objective.cells) {
        if (kindOf(c.first) != Kind::Dummy && c.second < 0) {
            return c.first;
        }
    }
    return 0;
}

ConstraintSolver::Symbol ConstraintSolver::leavingRow(Symbol entering) const
{
    double ratio = std::numeric_limits<double>::max();
    Symbol leaving = 0;
    for (const auto& [symbol, row] : rows_) {
        // Variables may go negative, so their rows set no limit.
        if (kindOf(symbol) == Kind::External) {
            continue;
        }
        const double c = row.coefficientFor(entering);
        if (c < 0) {
            // How far the entering symbol can rise before this row reaches zero: 6 - 2e allows 3
            // and 4 - e allows 4, so the first leaves. A larger step would drive it negative.
            const double r = -row.constant / c;
            // Ties go to the oldest symbol, so the pivots do not depend on the table's order.
            if (r < ratio || (r == ratio && symbol < leaving)) {
                ratio = r;
                leaving = symbol;
            }
        }
    }
    return leaving;
}

// Picks the row to swap with a marker that is not basic. Rows of slacks and errors with a negative
// coefficient come first, then those with a positive one, each by smallest ratio; a variable's row
// is the last resort. Returns 0 when no row holds the marker.
ConstraintSolver::Symbol ConstraintSolver::markerLeavingRow(Symbol marker) const
{
    const double dmax = std::numeric_limits<double>::max();
    double r1 = dmax, r2 = dmax;
    Symbol first = 0, second = 0, third = 0;
    for (const auto& [symbol, row] : rows_) {
        const double c = row.coefficientFor(marker);
        if (c == 0.0) {
            continue;
        }
        if (kindOf(symbol) == Kind::External) {
            third = third ? std::min(third, symbol) : symbol;
        } else if (c < 0) {
            const double r = -row.constant / c;
            if (r < r1 || (r == r1 && symbol < first)) {
                r1 = r;
                first = symbol;
            }
        } else {
            const double r = row.constant / c;
            if (r < r2 || (r == r2 && symbol < second)) {
                r2 = r;
                second = symbol;
            }
        }
    }
    return first ? first : (second ? second : third);
}

// Takes an error's weight back out of the objective. A basic error is present there only through
// its row, so that row is subtracted, times the strength, in its place.
void ConstraintSolver::removeMarkerEffects(Symbol marker, double strength)
{
    auto it = rows_.find(marker);
    if (it != rows_.end()) {
        objective_.insertRow(it->second, -strength);
    } else {
        objective_.insert(marker, -strength);
    }
}

bool ConstraintSolver::removeConstraint(ConstraintId id)
{
    auto found = constraints_.find(id);
    if (found == constraints_.end()) {
        return false;
    }
    const Tag tag = found->second;
    constraints_.erase(found);
    // Must come before the table changes below, while the error's row, if it has one, can still be
    // read.
    for (Symbol s : {tag.marker, tag.other}) {
        if (s && kindOf(s) == Kind::Error) {
            removeMarkerEffects(s, tag.strength);
        }
    }
    auto it = rows_.find(tag.marker);
    if (it != rows_.end()) {
        // A basic marker appears in no other row, so dropping its row removes the constraint.
        // Otherwise the marker is first pivoted into the basis.
        rows_.erase(it);
    } else {
        const Symbol leaving = markerLeavingRow(tag.marker);
        if (leaving == 0) {
            throw std::logic_error("no row leaves for the removed constraint");
        }
        pivot(leaving, tag.marker);
        rows_.erase(tag.marker);
    }
    // The remaining weaker constraints may now be met more closely, so the cost is minimised
    // again.
    optimize(objective_);
    return true;
}

} // namespace ui
