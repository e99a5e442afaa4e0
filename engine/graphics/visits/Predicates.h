#pragma once

#include "engine/geom/Affinity.h"
#include "engine/graphics/visits/Traversal.h"

#include <vector>

namespace graphics {

// The outer `levels` groups are entered whatever their visibility; below them only visible graphics pass.
class DFIsVisible : public DFPredicate {
public:
    DFIsVisible(const Graphic* root, int levels) : root_(root), levels_(levels) {}
    bool beginGraphic(const Group& group) override;
    void endGraphic(const Group& group) override;
    bool visitGraphic(const FigureGraphic& figure) override;
    bool visitGraphic(const ImageGraphic& image) override;

private:
    const Graphic* root_;
    int levels_;
};

// As DFIsVisible, and leaves pass only when their bounds meet the box (in the top graphic's coordinates).
class DFIsVisibleInBox : public DFPredicate {
public:
    DFIsVisibleInBox(const geom::Box<float>& box, int levels);
    bool beginGraphic(const Group& group) override;
    void endGraphic(const Group& group) override;
    bool visitGraphic(const FigureGraphic& figure) override;
    bool visitGraphic(const ImageGraphic& image) override;

private:
    std::vector<geom::Affinity<float>> stack_;
    geom::Box<float> box_;
    int levels_;
};

// The first n children of the root (groups and leaves alike), each with everything below it.
class DFIsInFirstNChildren : public DFPredicate {
public:
    explicit DFIsInFirstNChildren(int n) : n_(n) {}
    bool beginGraphic(const Group& group) override;
    void endGraphic(const Group& group) override;
    bool visitGraphic(const FigureGraphic& figure) override;
    bool visitGraphic(const ImageGraphic& image) override;

protected:
    virtual bool passes(int count) const { return count <= n_; }

private:
    bool leaf();

    int n_;
    int depth_ = 0;
    int count_ = 0;
};

// The children of the root after the first n, each with everything below it.
class DFNotInFirstNChildren : public DFIsInFirstNChildren {
public:
    explicit DFNotInFirstNChildren(int n) : DFIsInFirstNChildren(n), n_(n) {}

protected:
    bool passes(int count) const override { return count > n_; }

private:
    int n_;
};

// Both predicates are always asked; the answer is their conjunction.
class DFXandY : public DFPredicate {
public:
    DFXandY(DFPredicate& x, DFPredicate& y) : x_(x), y_(y) {}
    bool beginGraphic(const Group& group) override;
    void endGraphic(const Group& group) override;
    bool visitGraphic(const FigureGraphic& figure) override;
    bool visitGraphic(const ImageGraphic& image) override;

private:
    DFPredicate& x_;
    DFPredicate& y_;
};

} // namespace graphics
