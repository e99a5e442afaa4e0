#pragma once

#include <functional>
#include <future>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ns {

// A shared library the program opens when it is first used instead of at its start. Its own tree of libraries then
// stays out of the start's mapping and out of the global scope every symbol lookup of the start walks: it is opened
// with local scope, and only its own symbols are asked for, by name.
class OnDemandLibrary {
public:
    explicit OnDemandLibrary(std::string soname);
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    // Starts opening it ahead, once, after the libraries asked for ahead before it; a later symbol() waits for that.
    // The loader opens one library at a time, and a thread being made meanwhile waits for the open too: the loads
    // ahead run one after another on one serial queue, so that none queues behind another on a thread of its own
    // and a start that asks for several makes no thread for each while the first loads. The functions `wanted` are
    // looked up there too: a lookup takes the loader's lock as well, which the loads after this one hold meanwhile.
    void loadAhead(std::span<const char* const> wanted = {});
    // Its function of that name, opening it first when no open has started. The program was built against it, so
    // a library or function that cannot be found ends the program with the loader's message.
    [[nodiscard]] void* symbol(const char* name);

private:
    enum class Opening { Ahead, Here };
    // The handle and the functions looked up as it was opened, by name; not changed once it is made.
    struct Opened {
        void* handle = nullptr;
        std::vector<std::pair<std::string, void*>> found;
    };
    std::shared_future<Opened> opened(Opening how, std::span<const char* const> wanted = {});
    static Opened open(const std::string& soname, std::span<const char* const> wanted);

    const std::string soname_;
    std::mutex mutex_; // guards handle_
    std::shared_future<Opened> handle_;
};

// Runs `load`, which opens libraries of its own (a GL driver's start), where the libraries asked for ahead load, after
// those asked for before it.
void loadAhead(std::function<void()> load);

} // namespace ns
