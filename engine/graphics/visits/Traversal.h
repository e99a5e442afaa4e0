#pragma once

#include "engine/graphics/Graphic.h"

namespace graphics {

class FigureGraphic;
class Group;
class ImageGraphic;

// Receives a depth-first walk: begin and end around every group that is entered.
class DFVisitor {
public:
    virtual ~DFVisitor() = default;
    virtual void beginGraphic(Group& group) = 0;
    virtual void endGraphic(Group& group) = 0;
    virtual void visitGraphic(FigureGraphic& figure) = 0;
    virtual void visitGraphic(ImageGraphic& image) = 0;
};

class ConstDFVisitor {
public:
    virtual ~ConstDFVisitor() = default;
    virtual void beginGraphic(const Group& group) = 0;
    virtual void endGraphic(const Group& group) = 0;
    virtual void visitGraphic(const FigureGraphic& figure) = 0;
    virtual void visitGraphic(const ImageGraphic& image) = 0;

    // A process-wide visitor that does nothing.
    static ConstDFVisitor& null();
};

// Decides what a walk takes: beginGraphic answers whether a group is entered, and endGraphic comes only for the
// groups it answered true to.
class DFPredicate {
public:
    virtual ~DFPredicate() = default;
    virtual bool beginGraphic(const Group& group) = 0;
    virtual void endGraphic(const Group& group) = 0;
    virtual bool visitGraphic(const FigureGraphic& figure) = 0;
    virtual bool visitGraphic(const ImageGraphic& image) = 0;
};

// How a walk goes through a group's children.
class DFTreeTraversal {
public:
    virtual void visitChildren(Group& group, Graphic::Visitor& visitor) const = 0;

protected:
    ~DFTreeTraversal() = default;
};

class ConstDFTreeTraversal {
public:
    virtual void visitChildren(const Group& group, Graphic::ConstVisitor& visitor) const = 0;

protected:
    ~ConstDFTreeTraversal() = default;
};

// Asked before each child; false skips the rest of the group's children.
class BFTraversalPredicate {
public:
    virtual ~BFTraversalPredicate() = default;
    virtual bool continueChildren(const Group& group, const Graphic& child) = 0;
};

class GraphicPredicate {
public:
    virtual ~GraphicPredicate() = default;
    virtual bool operator()(const Graphic& graphic) const = 0;
};

class AllGraphics : public GraphicPredicate {
public:
    bool operator()(const Graphic&) const override { return true; }
};

// Children first to last, optionally cut short by a predicate.
class BFTraverseAll : public DFTreeTraversal {
public:
    explicit BFTraverseAll(BFTraversalPredicate* predicate = nullptr) : predicate_(predicate) {}
    void visitChildren(Group& group, Graphic::Visitor& visitor) const override;

private:
    BFTraversalPredicate* predicate_;
};

class ConstBFTraverseAll : public ConstDFTreeTraversal {
public:
    explicit ConstBFTraverseAll(BFTraversalPredicate* predicate = nullptr) : predicate_(predicate) {}
    void visitChildren(const Group& group, Graphic::ConstVisitor& visitor) const override;

private:
    BFTraversalPredicate* predicate_;
};

// Joins a predicate, a traversal and a visitor; `visit` of the top graphic with the enumerator starts the walk.
class DFEnumerator : public Graphic::Visitor {
public:
    DFEnumerator(DFPredicate& predicate, const DFTreeTraversal& traversal, DFVisitor& visitor)
        : predicate_(predicate), traversal_(traversal), visitor_(visitor)
    {
    }
    void visitGraphic(Group& group) override;
    void visitGraphic(FigureGraphic& figure) override;
    void visitGraphic(ImageGraphic& image) override;
    virtual void visitChildren(Group& group);

private:
    DFPredicate& predicate_;
    const DFTreeTraversal& traversal_;
    DFVisitor& visitor_;
};

class ConstDFEnumerator : public Graphic::ConstVisitor {
public:
    ConstDFEnumerator(DFPredicate& predicate, const ConstDFTreeTraversal& traversal, ConstDFVisitor& visitor)
        : predicate_(predicate), traversal_(traversal), visitor_(visitor)
    {
    }
    void visitGraphic(const Group& group) override;
    void visitGraphic(const FigureGraphic& figure) override;
    void visitGraphic(const ImageGraphic& image) override;
    virtual void visitChildren(const Group& group);

private:
    DFPredicate& predicate_;
    const ConstDFTreeTraversal& traversal_;
    ConstDFVisitor& visitor_;
};

// Every graphic, hidden ones included.
class ConstAllDFEnumerator : public Graphic::ConstVisitor {
public:
    ConstAllDFEnumerator(const ConstDFTreeTraversal& traversal, ConstDFVisitor& visitor)
        : traversal_(traversal), visitor_(visitor)
    {
    }
    void visitGraphic(const Group& group) override;
    void visitGraphic(const FigureGraphic& figure) override;
    void visitGraphic(const ImageGraphic& image) override;
    virtual void visitChildren(const Group& group);

private:
    const ConstDFTreeTraversal& traversal_;
    ConstDFVisitor& visitor_;
};

// The box mapped through the affinity; an empty box stays empty.
geom::Box<float> mapBox(const geom::Affinity<float>& affinity, const geom::Box<float>& box);
// Whether two boxes share a point; touching edges count.
bool boxesMeet(const geom::Box<float>& a, const geom::Box<float>& b);

} // namespace graphics
