#pragma once

#include <future>
#include <mutex>
#include <string>

namespace ns {

// A shared library the program opens when it is first used instead of at its start. Its own tree of libraries then
// stays out of the start's mapping and out of the global scope every symbol lookup of the start walks: it is opened
// with local scope, and only its own symbols are asked for, by name.
class OnDemandLibrary {
public:
    explicit OnDemandLibrary(std::string soname);
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    // Starts opening it on a thread of its own, once; a later symbol() waits for that.
    void loadAhead();
    // Its function of that name, opening it first when no open has started. The program was built against it, so
    // a library or function that cannot be found ends the program with the loader's message.
    [[nodiscard]] void* symbol(const char* name);

private:
    std::shared_future<void*> opened(std::launch how);

    const std::string soname_;
    std::mutex mutex_; // guards handle_
    // Last, so that a load still running on its thread ends before the name it reads goes.
    std::shared_future<void*> handle_;
};

} // namespace ns
