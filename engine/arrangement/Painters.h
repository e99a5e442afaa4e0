#pragma once

#include "engine/arrangement/List.h"
#include "engine/arrangement/SkipList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rpainters {

// The painters kept beside an arrangement; nothing in this program paints through it, so it stays empty.
class rpainters {
public:
    explicit rpainters(std::size_t capacity);
    ~rpainters();

    std::size_t capacity() const { return capacity_; }
    std::size_t painter_count() const { return painterCount_; }
    std::uint32_t next_identifier() const { return nextIdentifier_; }
    const basic::list<std::vector<int>>& paths() const { return paths_; }
    const basic::skip_list<std::uint32_t>& identifiers() const { return identifiers_; }

private:
    std::size_t capacity_;
    std::size_t painterCount_ = 0;
    std::uint32_t nextIdentifier_ = 0;
    basic::list<std::vector<int>> paths_;
    basic::skip_list<std::uint32_t> identifiers_;
};

} // namespace rpainters
