/*
 * Declares a string-backed path, a directory entry and a move-only directory iterator, with free
 * functions to create, test and remove. A listing starts from directory_iterator(path) and
 * advances until it equals a default-constructed iterator.
 */
#pragma once

#include <memory>
#include <string>

// The engine's small file-system layer. It keeps its own, simpler semantics (no normalisation,
// extensions without their dot), which the image and key-value code relies on.
namespace base::fs {

// Holds the text exactly as given, so equality is textual: "a/b" and "a//b" are different paths.
class path {
public:
    path() = default;
    path(std::string s) : s_(std::move(s)) {}
    path(const char* s) : s_(s) {}
    path& operator=(std::string s)
    {
        s_ = std::move(s);
        return *this;
    }

    path& append(const path& other);
    path operator/(const path& other) const;

    const char* c_str() const { return s_.c_str(); }
    const std::string& string() const { return s_; }
    // Implicit, so a path can be passed where a std::string is expected.
    operator std::string() const { return s_; }
    bool empty() const { return s_.empty(); }

    path filename() const;
    path extension() const;

    bool operator==(const path& other) const { return s_ == other.s_; }

private:
    std::string s_;
};

class directory_entry {
public:
    directory_entry() = default;
    explicit directory_entry(base::fs::path p) : path_(std::move(p)) {}
    void assign(const base::fs::path& p) { path_ = p; }
    const base::fs::path& path() const { return path_; }
    bool operator==(const directory_entry& other) const { return path_ == other.path_; }

private:
    base::fs::path path_;
};

// Owns its State alone, which is why copying is deleted: two owners would close the same stream
// twice.
class directory_iterator {
public:
    directory_iterator() = default; // the end iterator
    explicit directory_iterator(const path& directory);
    ~directory_iterator();
    // Leaves the source as an end iterator, whereas move assignment swaps the two states.
    directory_iterator(directory_iterator&& other) noexcept;
    directory_iterator& operator=(directory_iterator&& other) noexcept;
    directory_iterator(const directory_iterator&) = delete;
    directory_iterator& operator=(const directory_iterator&) = delete;

    directory_iterator& operator++();
    const directory_entry& operator*() const;
    // Goes through operator*, so using it on an ended iterator throws std::logic_error as well.
    const directory_entry* operator->() const { return &**this; }
    bool operator!=(const directory_iterator& other) const;
    bool operator==(const directory_iterator& other) const { return !(*this != other); }

private:
    struct State;
    void advanceToNext();
    // Null means the end, whether by default construction, exhaustion or being moved from.
    State* state_ = nullptr;
};

// True when the directory was newly made; an existing one or a missing parent gives false.
bool create_directory(const path& p);
bool exists(const path& p);
// Removes a file, or a directory with all its content.
bool remove(const path& p);
void remove_all(const path& p);

} // namespace base::fs
