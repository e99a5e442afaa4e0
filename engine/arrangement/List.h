/*
 * Links nodes in a ring closed by a sentinel that sits inside the list object, so inserting and
 * erasing need no null checks. Iterators hold a bare link pointer, and end() is the sentinel
 * itself. Insertion goes through emplace and single removal through erase, which keep the links
 * and the count in step, while clear frees the whole ring and also serves the destructor.
 */
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

namespace basic {

// Doubly linked list with a sentinel node; owns its elements. Elements never move, so pointers and
// iterators to them stay valid until they are erased.
template <class T> class list {
    // Links carry no value, so the sentinel exists without constructing a T, and T needs no
    // default constructor.
    struct link {
        link* prev;
        link* next;
    };
    struct node : link {
        template <class... Args>
        explicit node(Args&&... args) : link{nullptr, nullptr}, value(std::forward<Args>(args)...)
        {
        }
        T value;
    };

public:
    template <bool Const> class basic_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;

        basic_iterator() = default;
        explicit basic_iterator(link* l) : at_(l) {}
        operator basic_iterator<true>() const { return basic_iterator<true>(at_); }

        // The downcast holds only for a real element; end() points at a plain link and must not be
        // dereferenced.
        reference operator*() const { return static_cast<node*>(at_)->value; }
        pointer operator->() const { return &static_cast<node*>(at_)->value; }
        basic_iterator& operator++()
        {
            at_ = at_->next;
            return *this;
        }
        basic_iterator operator++(int)
        {
            basic_iterator old = *this;
            at_ = at_->next;
            return old;
        }
        basic_iterator& operator--()
        {
            at_ = at_->prev;
            return *this;
        }
        basic_iterator operator--(int)
        {
            basic_iterator old = *this;
            at_ = at_->prev;
            return old;
        }
        friend bool operator==(const basic_iterator& a, const basic_iterator& b) { return a.at_ == b.at_; }

    private:
        friend class list;
        link* at_ = nullptr;
    };
    using iterator = basic_iterator<false>;
    using const_iterator = basic_iterator<true>;

    list() { sentinel_.prev = sentinel_.next = &sentinel_; }
    // The end nodes point at the sentinel's address inside this object, so a member-wise copy
    // would link into the wrong list.
    list(const list&) = delete;
    list& operator=(const list&) = delete;
    ~list() { clear(); }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    iterator begin() { return iterator(sentinel_.next); }
    iterator end() { return iterator(&sentinel_); }
    const_iterator begin() const { return const_iterator(sentinel_.next); }
    // Both iterator kinds store a non-const link; constness is kept by the reference type instead.
    const_iterator end() const { return const_iterator(const_cast<link*>(&sentinel_)); }

    T& front() { return *begin(); }
    T& back() { return *--end(); }
    const T& front() const { return *begin(); }
    const T& back() const { return *--end(); }

    // Constructs an element in place before pos.
    template <class... Args> iterator emplace(const_iterator pos, Args&&... args)
    {
        // The node is built before a link changes, so a throwing constructor leaves the list as it
        // was.
        node* n = new node(std::forward<Args>(args)...);
        link* at = pos.at_;
        n->prev = at->prev;
        n->next = at;
        // This must precede the next line, which overwrites at->prev. In an empty list at->prev is
        // the sentinel, so both sentinel links end up at n.
        at->prev->next = n;
        at->prev = n;
        ++count_;
        return iterator(n);
    }
    template <class... Args> T& emplace_back(Args&&... args) { return *emplace(end(), std::forward<Args>(args)...); }
    template <class... Args> T& emplace_front(Args&&... args) { return *emplace(begin(), std::forward<Args>(args)...); }
    void push_back(const T& v) { emplace_back(v); }

    // Returns the position after the erased one, possibly end(). Passing end() is not allowed, so
    // pop_front and pop_back need a non-empty list.
    iterator erase(const_iterator pos)
    {
        link* at = pos.at_;
        link* next = at->next;
        at->prev->next = next;
        next->prev = at->prev;
        delete static_cast<node*>(at);
        --count_;
        return iterator(next);
    }
    void pop_front() { erase(begin()); }
    void pop_back() { erase(--end()); }

    void clear()
    {
        link* at = sentinel_.next;
        while (at != &sentinel_) {
            link* next = at->next;
            delete static_cast<node*>(at);
            at = next;
        }
        sentinel_.prev = sentinel_.next = &sentinel_;
        count_ = 0;
    }

private:
    link sentinel_;
    std::size_t count_ = 0;
};

} // namespace basic
