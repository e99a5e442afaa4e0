#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace basic {

// One step of the Park-Miller minimal standard generator (Schrage's method); state in [1, 2^31 - 2].
std::int32_t minimal_standard_next(std::int32_t state);
// The next draw of the generator that every skip list shares; its state starts at 1.
std::int32_t skip_list_draw();

// Three-way comparison from operator<.
template <class T> struct three_way {
    int operator()(const T& a, const T& b) const { return a < b ? -1 : (b < a ? 1 : 0); }
};

// Ordered set on a skip list. Compare is a three-way comparison (negative, 0, positive); elements that
// compare equal are kept once. Nodes never move, so iterators stay valid until their element is erased.
template <class T, class Compare = three_way<T>> class skip_list {
    struct node {
        node(const T& v, int levels) : value(v), forward(levels, nullptr) {}
        T value;
        std::vector<node*> forward;
    };
    struct header {
        int level = 1;
        int capacity = 2;
        std::vector<node*> forward = std::vector<node*>(2, nullptr);
    };
    static constexpr int max_capacity = 32;

public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        iterator() = default;
        const T& operator*() const { return at_->value; }
        const T* operator->() const { return &at_->value; }
        iterator& operator++()
        {
            at_ = at_->forward[0];
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            at_ = at_->forward[0];
            return old;
        }
        // Number of levels the element's node occupies.
        int level() const { return static_cast<int>(at_->forward.size()); }
        friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

    private:
        friend class skip_list;
        explicit iterator(node* n) : at_(n) {}
        node* at_ = nullptr;
    };
    using const_iterator = iterator;

    skip_list() = default;
    explicit skip_list(Compare compare) : compare_(std::move(compare)) {}
    skip_list(const skip_list&) = delete;
    skip_list& operator=(const skip_list&) = delete;
    ~skip_list() { free_nodes(); }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    int level() const { return header_ ? header_->level : 0; }
    int level_capacity() const { return header_ ? header_->capacity : 0; }
    bool has_header() const { return header_ != nullptr; }
    const Compare& compare() const { return compare_; }

    iterator begin() const { return iterator(header_ ? header_->forward[0] : nullptr); }
    iterator end() const { return iterator(); }

    // Inserts v unless an equal element is present; returns the element's position and whether it is new.
    std::pair<iterator, bool> insert(const T& v)
    {
        if (!header_) {
            header_ = std::make_unique<header>();
        } else if (header_->capacity < max_capacity && count_ == (std::uint64_t{1} << header_->capacity)) {
            header_->capacity = std::min(header_->capacity * 2, max_capacity);
            header_->forward.resize(header_->capacity, nullptr);
        }
        std::vector<node*>* update[max_capacity];
        search(v, update);
        node* found = (*update[0])[0];
        if (found && compare_(found->value, v) == 0)
            return {iterator(found), false};
        const int levels = random_level();
        for (int l = header_->level; l < levels; ++l)
            update[l] = &header_->forward;
        if (levels > header_->level)
            header_->level = levels;
        node* n = new node(v, levels);
        for (int l = 0; l < levels; ++l) {
            n->forward[l] = (*update[l])[l];
            (*update[l])[l] = n;
        }
        ++count_;
        return {iterator(n), true};
    }

    // First element ordered after key.
    iterator _find_upper(const T& key) const
    {
        if (!header_)
            return end();
        const std::vector<node*>* x = &header_->forward;
        for (int l = header_->level - 1; l >= 0; --l)
            while ((*x)[l] && compare_((*x)[l]->value, key) <= 0)
                x = &(*x)[l]->forward;
        return iterator((*x)[0]);
    }
    // First element not ordered before key.
    iterator _find_lower(const T& key) const
    {
        if (!header_)
            return end();
        const std::vector<node*>* x = &header_->forward;
        for (int l = header_->level - 1; l >= 0; --l)
            while ((*x)[l] && compare_((*x)[l]->value, key) < 0)
                x = &(*x)[l]->forward;
        return iterator((*x)[0]);
    }
    // The element equal to key, or end().
    iterator _find(const T& key) const
    {
        iterator it = _find_lower(key);
        return it != end() && compare_(*it, key) == 0 ? it : end();
    }

    // Removes the element equal to key; returns whether there was one.
    bool erase(const T& key)
    {
        if (!header_)
            return false;
        std::vector<node*>* update[max_capacity];
        search(key, update);
        node* n = (*update[0])[0];
        if (!n || compare_(n->value, key) != 0)
            return false;
        for (int l = 0; l < static_cast<int>(n->forward.size()); ++l)
            if ((*update[l])[l] == n)
                (*update[l])[l] = n->forward[l];
        delete n;
        --count_;
        while (header_->level > 1 && header_->forward[header_->level - 1] == nullptr)
            --header_->level;
        return true;
    }
    void erase(iterator pos) { erase(*pos); }

    void _clear()
    {
        free_nodes();
        count_ = 0;
        if (header_) {
            header_->level = 1;
            std::fill(header_->forward.begin(), header_->forward.end(), nullptr);
        }
    }

private:
    // Fills update[l] with the link vector whose level-l link precedes the position of key.
    void search(const T& key, std::vector<node*>** update)
    {
        std::vector<node*>* x = &header_->forward;
        for (int l = header_->level - 1; l >= 0; --l) {
            while ((*x)[l] && compare_((*x)[l]->value, key) < 0)
                x = &(*x)[l]->forward;
            update[l] = x;
        }
    }
    int random_level() const
    {
        if (count_ < 2 || header_->capacity < 2)
            return 1;
        int i = 1;
        while (i < header_->capacity && skip_list_draw() < (std::int32_t{1} << 30))
            ++i;
        return i > 1 ? i - 1 : 1;
    }
    void free_nodes()
    {
        if (!header_)
            return;
        node* n = header_->forward[0];
        while (n) {
            node* next = n->forward[0];
            delete n;
            n = next;
        }
    }

    Compare compare_{};
    std::unique_ptr<header> header_;
    std::size_t count_ = 0;
};

} // namespace basic
