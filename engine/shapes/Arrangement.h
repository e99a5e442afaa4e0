#pragma once

#include "engine/base/events/MultiEventDispatcher.h"
#include "engine/geom/Vector.h"
#include "engine/shapes/Curve.h"

#include <cstdint>
#include <memory>

namespace rarrangement {
class compound_face;
class compound_branch;
} // namespace rarrangement

namespace shapes {

// The arrangement changed.
struct ArrangementTouched : base::Event {};

// The plane divided by curves into painted faces, plus open branches; handed out as curve outlines.
class Arrangement : public base::MultiEventDispatcher<ArrangementTouched> {
public:
    class Impl;

    class Face {
    public:
        explicit Face(const rarrangement::compound_face& face) : face_(face) {}
        // The colour word of the face's side of its first boundary edge.
        std::uint32_t color() const;

    private:
        const rarrangement::compound_face& face_;
    };

    class Branch {
    public:
        explicit Branch(const rarrangement::compound_branch& branch) : branch_(branch) {}
        const rarrangement::compound_branch& get() const { return branch_; }

    private:
        const rarrangement::compound_branch& branch_;
    };

    struct Color {
        // 0xRRGGBBAA to red, green, blue and alpha in 0..1.
        static geom::Vector<4, float> get(std::uint32_t word);
    };

    class FaceVisitor {
    public:
        virtual ~FaceVisitor() = default;
        virtual void beginFaces() = 0;
        virtual void beginFace(const Face& face) = 0;
        virtual void visitCurve(const Curve& curve) = 0;
        virtual void endFace() = 0;
        virtual void endFaces() = 0;
    };

    class BranchVisitor {
    public:
        virtual ~BranchVisitor() = default;
        virtual void beginBranches() = 0;
        virtual void visitBranch(const Branch& branch, const Curve& curve) = 0;
        virtual void endBranches() = 0;
    };

    class BranchPredicate {
    public:
        class All;
        virtual ~BranchPredicate() = default;
        virtual bool operator()(const Branch& branch) const = 0;
    };

    Arrangement();
    Arrangement(const Arrangement& other);
    Arrangement& operator=(const Arrangement& other);
    ~Arrangement() override;

    void visitFaces(FaceVisitor& visitor) const;
    void visitBranches(BranchVisitor& visitor) const;

    // For tests: whether two arrangements share their implementation.
    bool sharesImplWith(const Arrangement& other) const { return impl_ == other.impl_; }
    Impl& impl() const { return *impl_; }

private:
    void handleTouched(const ArrangementTouched& event) { dispatchEvent(event); }
    void listen(bool on);

    std::shared_ptr<Impl> impl_;
};

class Arrangement::BranchPredicate::All : public BranchPredicate {
public:
    bool operator()(const Branch&) const override { return true; }
};

} // namespace shapes
