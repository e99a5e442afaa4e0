/*
 * Opens a shared library with dlopen, either on first need or ahead of it, and finds functions in
 * it. Both routes go through opened(), which makes one shared future under the mutex and hands
 * that same future to later callers. Ahead, a task on a serial queue fulfils it; otherwise the
 * first thread to wait on it does the open itself.
 */
#include "platform/foundation/OnDemandLibrary.h"

#include "platform/foundation/runloop/Dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace ns {

namespace {
[[noreturn]] void cannotGoOn(const char* missing, const char* reason)
{
    std::fprintf(stderr, "%s the program needs cannot be found: %s\n", missing, reason ? reason : "(no reason given)");
    std::abort();
}

const dispatch::QueuePtr& loadsAhead()
{
    static const dispatch::QueuePtr queue = dispatch::createSerialQueue("ns.libraries-ahead");
    return queue;
}
} // namespace

void loadAhead(std::function<void()> load)
{
    dispatch::async(loadsAhead(), std::move(load));
}

OnDemandLibrary::OnDemandLibrary(std::string soname) : soname_(std::move(soname)) {}

OnDemandLibrary::Opened OnDemandLibrary::open(const std::string& soname, std::span<const char* const> wanted)
{
    Opened opened{::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL), {}};
    if (!opened.handle)
        cannotGoOn("a library", ::dlerror());
    // A name not found here is left out and does not end the program; symbol() looks it up again
    // and gives up only if that function is really asked for.
    for (const char* name : wanted)
        if (void* found = ::dlsym(opened.handle, name))
            opened.found.emplace_back(name, found);
    return opened;
}

std::shared_future<OnDemandLibrary::Opened> OnDemandLibrary::opened(Opening how, std::span<const char* const> wanted)
{
    std::lock_guard lock(mutex_);
    if (handle_.valid())
        return handle_;
    if (how == Opening::Here) {
        // Deferred, so dlopen runs inside the first get(), on the thread that calls it and after
        // mutex_ has been released.
        handle_ = std::async(std::launch::deferred, [this] { return open(soname_, {}); }).share();
        return handle_;
    }
    auto made = std::make_shared<std::promise<Opened>>();
    handle_ = made->get_future().share();
    // It takes what it reads along: a library let go before its turn is still opened, and nothing waits for it.
    dispatch::async(loadsAhead(), [soname = soname_, names = std::vector<const char*>(wanted.begin(), wanted.end()),
                                   made] { made->set_value(open(soname, names)); });
    return handle_;
}

void OnDemandLibrary::loadAhead(std::span<const char* const> wanted)
{
    (void)opened(Opening::Ahead, wanted); // the open's result is waited for by the first symbol()
}

void* OnDemandLibrary::symbol(const char* name)
{
    // The reference points into the state that handle_ shares, so it outlasts the temporary future
    // returned by opened().
    const Opened& library = opened(Opening::Here).get();
    for (const auto& [wanted, found] : library.found)
        if (wanted == name)
            return found;
    ::dlerror();
    void* found = ::dlsym(library.handle, name);
    if (!found)
        cannotGoOn("a function", ::dlerror());
    return found;
}

} // namespace ns
