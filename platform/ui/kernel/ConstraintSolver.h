#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

// An incremental Cassowary solver: linear equalities and inequalities over real variables, required ones held
// exactly and optional ones weighed by their strength. Constraints are added and removed in place; the tableau
// is never rebuilt.
class ConstraintSolver {
public:
    using Variable = std::uint32_t;
    using ConstraintId = std::uint64_t;
    struct Term {
        Variable variable;
        double coefficient;
    };
    // Sum of the terms plus the constant, related to zero.
    struct Expression {
        std::vector<Term> terms;
        double constant = 0;
    };
    enum class Relation { LessOrEqual, Equal, GreaterOrEqual };
    static constexpr double kRequired = 1e9;

    enum class AddResult { Added, Unsatisfiable, Duplicate };

    ConstraintSolver();
    ~ConstraintSolver();
    ConstraintSolver(const ConstraintSolver&) = delete;
    ConstraintSolver& operator=(const ConstraintSolver&) = delete;

    Variable newVariable();
    // A strength at or above kRequired is required; an unsatisfiable required constraint leaves the system as
    // it was.
    [[nodiscard]] AddResult addConstraint(ConstraintId id, const Expression& expression, Relation relation,
                                          double strength);
    // False when no such constraint is held.
    bool removeConstraint(ConstraintId id);
    bool hasConstraint(ConstraintId id) const { return constraints_.count(id) != 0; }
    std::size_t constraintCount() const { return constraints_.size(); }
    // The variable's value in the current solution.
    double value(Variable variable) const;
    void reset();

private:
    enum class Kind : std::uint8_t { Invalid, External, Slack, Error, Dummy };
    using Symbol = std::uint32_t; // creation order above three bits of kind
    struct Row {
        double constant = 0;
        std::vector<std::pair<Symbol, double>> cells; // sorted by symbol

        double coefficientFor(Symbol s) const;
        void insert(Symbol s, double coefficient);
        void insertRow(const Row& other, double coefficient);
        void remove(Symbol s);
        void reverseSign();
        void solveFor(Symbol s);
        void solveFor(Symbol lhs, Symbol rhs);
        void substitute(Symbol s, const Row& row);
    };
    struct Tag {
        Symbol marker = 0;
        Symbol other = 0;
        double strength = 0;
    };

    static Kind kindOf(Symbol s) { return static_cast<Kind>(s & 7u); }
    Symbol makeSymbol(Kind kind) { return (next_++ << 3) | static_cast<Symbol>(kind); }
    Row createRow(const Expression& expression, Relation relation, double strength, Tag& tag);
    Symbol chooseSubject(const Row& row, const Tag& tag) const;
    bool addWithArtificialVariable(Row row);
    void substitute(Symbol s, const Row& row);
    void optimize(Row& objective);
    Symbol enteringSymbol(const Row& objective) const;
    Symbol leavingRow(Symbol entering) const;
    Symbol markerLeavingRow(Symbol marker) const;
    void removeMarkerEffects(Symbol marker, double strength);
    void pivot(Symbol leaving, Symbol entering);

    std::uint32_t next_ = 1;
    std::vector<Symbol> variables_;
    std::unordered_map<Symbol, Row> rows_;
    std::unordered_map<ConstraintId, Tag> constraints_;
    Row objective_;
    Row* artificial_ = nullptr;
};

} // namespace ui
