#pragma once

#include "engine/graphics/Graphic.h"

#include <cstddef>
#include <iterator>
#include <vector>

namespace graphics {

// An ordered group of graphics, back to front: the first child is drawn first.
class Group : public Graphic {
public:
    using Children = std::vector<std::shared_ptr<Graphic>>;

    // Walks the children vector and dereferences to the graphic.
    template <class It, class G> class generic_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = G;
        using difference_type = std::ptrdiff_t;
        using pointer = G*;
        using reference = G&;

        generic_iterator() = default;
        explicit generic_iterator(It it) : it_(it) {}
        template <class It2, class G2>
        requires std::is_convertible_v<It2, It> generic_iterator(const generic_iterator<It2, G2>& other)
            : it_(other.base())
        {
        }

        G& operator*() const { return **it_; }
        G* operator->() const { return it_->get(); }
        G& operator[](difference_type n) const { return *it_[n]; }
        const std::shared_ptr<Graphic>& ref() const { return *it_; }
        It base() const { return it_; }

        generic_iterator& operator++() { return ++it_, *this; }
        generic_iterator operator++(int) { return generic_iterator(it_++); }
        generic_iterator& operator--() { return --it_, *this; }
        generic_iterator operator--(int) { return generic_iterator(it_--); }
        generic_iterator& operator+=(difference_type n) { return it_ += n, *this; }
        generic_iterator& operator-=(difference_type n) { return it_ -= n, *this; }
        friend generic_iterator operator+(generic_iterator i, difference_type n) { return i += n; }
        friend generic_iterator operator+(difference_type n, generic_iterator i) { return i += n; }
        friend generic_iterator operator-(generic_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const generic_iterator& a, const generic_iterator& b) { return a.it_ - b.it_; }
        friend bool operator==(const generic_iterator& a, const generic_iterator& b) { return a.it_ == b.it_; }
        friend auto operator<=>(const generic_iterator& a, const generic_iterator& b) { return a.it_ <=> b.it_; }

    private:
        It it_{};
    };

    using iterator = generic_iterator<Children::iterator, Graphic>;
    using const_iterator = generic_iterator<Children::const_iterator, const Graphic>;

    class Memento;
    class MembersMemento;

    static std::shared_ptr<Group> create(Collective* collective, std::uint64_t id = 0);
    ~Group() override;

    std::shared_ptr<Group> groupRef();

    std::unique_ptr<Graphic::Memento> getState() const override;
    // A full copy of the children; defined with the members memento.
    std::unique_ptr<MembersMemento> getMembershipState() const;

    void visit(Visitor& visitor) override;
    void visit(ConstVisitor& visitor) const override;
    void visitChildrenBackToFront(Visitor& visitor);
    void visitChildrenBackToFront(ConstVisitor& visitor) const;

    iterator begin() { return iterator(children_.begin()); }
    iterator end() { return iterator(children_.end()); }
    const_iterator begin() const { return const_iterator(children_.begin()); }
    const_iterator end() const { return const_iterator(children_.end()); }
    std::size_t numChildren() const { return children_.size(); }
    // Only asked of groups that have children.
    Graphic& getFirstChild() { return *children_.front(); }
    const Graphic& getFirstChild() const { return *children_.front(); }
    Graphic& getLastChild() { return *children_.back(); }
    const Graphic& getLastChild() const { return *children_.back(); }

    const Children& children() const { return children_; }
    // For the members memento, which announces its own changes.
    Children& mutableChildren() { return children_; }

    void addChild(Graphic& graphic);
    iterator insertChild(iterator position, Graphic& graphic);
    // Returns the child that followed the removed one.
    iterator removeChild(iterator position);
    void removeLastChild();
    iterator find(const Graphic& graphic);
    const_iterator find(const Graphic& graphic) const;
    // Moves [first, last) of source in front of position; afterwards first and last designate the moved range
    // here. Returns the source iterator of the child that followed the range.
    iterator splice(iterator position, Group& source, iterator& first, iterator& last);

    bool isIsolated() const { return isolated_; }
    void setIsolated(bool isolated);
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);

    // This group's own listeners, then those of each ancestor in turn.
    void bubbleEvent(const base::Event& event) const;

protected:
    Group(Collective* collective, std::uint64_t id);

private:
    friend class Memento;

    Children children_;
    bool isolated_ = false;
    float opacity_ = 1;
};

class Group::Memento : public Graphic::Memento {
public:
    explicit Memento(const Group& group);
    void swapState(Graphic& graphic) override;

    bool isIsolated() const { return isolated_; }
    float opacity() const { return opacity_; }

private:
    bool isolated_;
    float opacity_;
};

} // namespace graphics
