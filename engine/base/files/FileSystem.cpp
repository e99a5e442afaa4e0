/*
 * Joins and splits paths as plain strings and lists directories through opendir and readdir. A
 * directory_iterator owns a heap State holding the open stream; its constructor and operator++
 * both go through advanceToNext, which fills in the next entry or, at the end, frees the State and
 * leaves state_ null. Removal goes to std::filesystem with an error code, so a failed deletion
 * comes back as false.
 */
#include "engine/base/files/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace base::fs {

path& path::append(const path& other)
{
    if (other.s_.empty())
        return *this;
    // A slash goes in when neither side has one: "a" and "b" give "a/b", and so do "a/" and "b".
    // An absolute argument is appended too, it does not replace the path.
    if (!s_.empty() && s_.back() != '/' && other.s_.front() != '/')
        s_ += '/';
    s_ += other.s_;
    return *this;
}

path path::operator/(const path& other) const
{
    path result(*this);
    result.append(other);
    return result;
}

path path::filename() const
{
    auto slash = s_.rfind('/');
    return slash == std::string::npos ? s_ : s_.substr(slash + 1);
}

path path::extension() const
{
    std::string name = filename().s_;
    // The last dot counts: "a.tar.gz" gives "gz", and ".hidden" gives "hidden".
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

struct directory_iterator::State {
    path directory;
    DIR* stream = nullptr;
    directory_entry entry;
};

directory_iterator::directory_iterator(const path& directory)
{
    DIR* stream = ::opendir(directory.c_str());
    if (!stream)
        throw std::invalid_argument("directory_iterator");
    state_ = new State{directory, stream, {}};
    advanceToNext();
}

directory_iterator::~directory_iterator()
{
    if (state_) {
        ::closedir(state_->stream);
        delete state_;
    }
}

directory_iterator::directory_iterator(directory_iterator&& other) noexcept : state_(other.state_)
{
    other.state_ = nullptr;
}

directory_iterator& directory_iterator::operator=(directory_iterator&& other) noexcept
{
    std::swap(state_, other.state_);
    return *this;
}

void directory_iterator::advanceToNext()
{
    for (;;) {
        // readdir returns null both at the end and on failure; clearing errno first is what tells
        // them apart below.
        errno = 0;
        // readdir on a stream owned by one iterator is thread-safe (readdir_r is deprecated).
        dirent* e = ::readdir(state_->stream);
        if (!e) {
            // Saved before closedir can change it. The state is freed before the throw because a
            // constructor that throws gets no destructor call.
            int err = errno;
            ::closedir(state_->stream);
            delete state_;
            state_ = nullptr;
            if (err != 0)
                throw std::invalid_argument("directory_iterator");
            return;
        }
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        state_->entry.assign(path(state_->directory.string() + "/" + e->d_name));
        return;
    }
}

directory_iterator& directory_iterator::operator++()
{
    if (state_)
        advanceToNext();
    return *this;
}

const directory_entry& directory_iterator::operator*() const
{
    if (!state_)
        throw std::logic_error("directory_iterator");
    return state_->entry;
}

bool directory_iterator::operator!=(const directory_iterator& other) const
{
    // With an ended iterator on either side the pointers decide, so two ended iterators are equal
    // and a loop against the default one stops.
    if (!state_ || !other.state_)
        return state_ != other.state_;
    return !(state_->entry.path() == other.state_->entry.path());
}

bool create_directory(const path& p)
{
    return ::mkdir(p.c_str(), 0777) == 0;
}

bool exists(const path& p)
{
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

bool remove(const path& p)
{
    struct stat st;
    // lstat looks at a link itself, so a dangling link still counts as present and can be removed.
    if (p.empty() || ::lstat(p.c_str(), &st) != 0)
        return false;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(p.string()), ec);
    return !ec;
}

void remove_all(const path& p)
{
    remove(p);
}

} // namespace base::fs
