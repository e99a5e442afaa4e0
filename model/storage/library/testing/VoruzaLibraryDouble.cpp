/*
 * Stands in for the library manager, its libraries and their elements in tests, and records the
 * calls it gets so that a test can read them back. A test fills the doubles through the add and
 * set methods, and the code under test then meets them through the ordinary interfaces. File
 * requests are not answered at once: a library holds them until the test releases or drops them,
 * which lets it choose the moment. A scope object installs the manager double as the shared
 * instance and puts the former one back at its end.
 */
#include "model/storage/library/testing/VoruzaLibraryDouble.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/OperationQueue.h"

#include <algorithm>

namespace voruza::testing {

// Read without the lock, unlike the name, because nothing here changes the type after
// construction.
std::string LibraryElementDouble::type() const
{
    return type_;
}

std::string LibraryElementDouble::name() const
{
    std::lock_guard lock(mutex_);
    return name_;
}

void LibraryElementDouble::setName(std::string name)
{
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}

bool LibraryDouble::isPendingDelete() const
{
    std::lock_guard lock(mutex_);
    return pendingDelete_;
}

void LibraryDouble::setPendingDelete(bool pending)
{
    std::lock_guard lock(mutex_);
    pendingDelete_ = pending;
}

// The list is a snapshot in the order of adding: later additions and removals do not touch it,
// though the elements in it are shared.
std::vector<std::shared_ptr<VoruzaLibraryElement>> LibraryDouble::allElements()
{
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<VoruzaLibraryElement>> elements;
    for (const Entry& entry : entries_)
        elements.push_back(entry.element);
    return elements;
}

// The first match wins. addElement does not look for duplicates, so a second element with the same
// id is hidden from this lookup but still listed by allElements.
std::shared_ptr<VoruzaLibraryElement> LibraryDouble::elementWithId(const std::string& elementId)
{
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
        if (entry.element->elementId() == elementId)
            return entry.element;
    }
    return nullptr;
}

// The element is matched by identity, not by id, and the content type has to be equal to the
// letter. Among several of one type, the one added first is returned.
std::shared_ptr<VoruzaLibraryRepresentation>
LibraryDouble::firstRepresentationOfType(const std::string& contentType,
                                         const std::shared_ptr<VoruzaLibraryElement>& element)
{
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
        if (entry.element != element)
            continue;
        for (const auto& representation : entry.representations) {
            if (representation->contentType == contentType)
                return representation;
        }
    }
    return nullptr;
}

// False means refused, and neither handler will be called. True means the request is held, and
// nothing is answered until releaseNext reaches it.
bool LibraryDouble::filePathForRepresentation(const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                                              const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                              PathHandler onComplete, ErrorHandler onError)
{
    std::lock_guard lock(mutex_);
    // A null representation, or one of another class, fails the cast and is turned away before
    // anything is recorded.
    auto ours = std::dynamic_pointer_cast<LibraryRepresentationDouble>(representation);
    if (!ours)
        return false;
    // Stays null when no element holds the representation, for example after removeElement; the
    // request is recorded and accepted all the same.
    std::shared_ptr<LibraryElementDouble> owner;
    for (const Entry& entry : entries_) {
        if (std::find(entry.representations.begin(), entry.representations.end(), ours) != entry.representations.end())
            owner = entry.element;
    }
    // Recorded before the refusal is decided, so a refused request shows up in requests() but does
    // not count in pendingCount().
    requests_.emplace_back(owner, ours);
    if (ours->answer == FileAnswer::Refuse)
        return false;
    pending_.push_back({ours, handlerQueue, std::move(onComplete), std::move(onError)});
    return true;
}

std::shared_ptr<LibraryElementDouble> LibraryDouble::addElement(const std::string& elementId, const std::string& name,
                                                                double created, const std::string& type)
{
    auto element = std::make_shared<LibraryElementDouble>(elementId, name, created, type);
    std::lock_guard lock(mutex_);
    entries_.push_back({element, {}});
    return element;
}

// Takes out every entry with this id together with its representations. Requests already held keep
// their own pointers and can still be answered.
void LibraryDouble::removeElement(const std::string& elementId)
{
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& entry) { return entry.element->elementId() == elementId; });
}

// For an element this library does not hold, the representation is still made and returned, but
// attached to nothing.
std::shared_ptr<LibraryRepresentationDouble>
LibraryDouble::addRepresentation(const std::shared_ptr<LibraryElementDouble>& element, const std::string& contentType,
                                 const std::string& path, FileAnswer answer)
{
    auto representation = std::make_shared<LibraryRepresentationDouble>(contentType, path, answer);
    std::lock_guard lock(mutex_);
    for (Entry& entry : entries_) {
        if (entry.element == element)
            entry.representations.push_back(representation);
    }
    return representation;
}

std::vector<std::pair<std::shared_ptr<LibraryElementDouble>, std::shared_ptr<LibraryRepresentationDouble>>>
LibraryDouble::requests()
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LibraryDouble::pendingCount()
{
    std::lock_guard lock(mutex_);
    return pending_.size();
}

// Answers the oldest held request. True says that an answer was handed to the queue, not that its
// handler has finished; false says that nothing was held.
bool LibraryDouble::releaseNext()
{
    Pending next;
    {
        // The lock ends with this block, before the queue gets the handler, so a handler that
        // calls back into the library does not find the mutex taken by this thread.
        std::lock_guard lock(mutex_);
        if (pending_.empty())
            return false;
        next = std::move(pending_.front());
        pending_.erase(pending_.begin());
    }
    std::shared_ptr<ns::OperationQueue> queue = next.queue ? next.queue : ns::OperationQueue::mainQueue();
    // The answer is read at release, not when the request came in, so a test may change it in
    // between. Anything but Deliver ends in the error handler.
    if (next.representation->answer == FileAnswer::Deliver) {
        queue->addOperationWithBlock([handler = std::move(next.onComplete), path = next.representation->path] {
            if (handler)
                handler(path);
        });
    } else {
        queue->addOperationWithBlock([handler = std::move(next.onError)] {
            if (handler)
                handler(ns::Error::create("VoruzaLibraryDouble", 18));
        });
    }
    return true;
}

// Each round takes the lock afresh, so a request that arrives while the loop runs is released too.
void LibraryDouble::releaseAll()
{
    while (releaseNext()) {
    }
}

void LibraryDouble::dropPending()
{
    // Declared outside the locked block so that the handlers are destroyed after the mutex is
    // free. Destroying one may run destructors that call into this library, or even let go of the
    // library itself.
    std::vector<Pending> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(pending_);
    }
}

// A held-back answer's handlers may hold the library that holds them (the product's do, to keep it for the
// answer): the manager's libraries would outlive it in that cycle, so a manager that goes drops them unanswered.
LibraryManagerDouble::~LibraryManagerDouble()
{
    for (const auto& library : libraries_) {
        // Libraries of other classes, which addLibrary also accepts, hold no requests of this kind
        // and are passed over.
        if (auto ours = std::dynamic_pointer_cast<LibraryDouble>(library))
            ours->dropPending();
    }
}

bool LibraryManagerDouble::isStarted()
{
    std::lock_guard lock(mutex_);
    return started_;
}

std::vector<std::shared_ptr<VoruzaLibraryComposite>> LibraryManagerDouble::libraries()
{
    std::lock_guard lock(mutex_);
    return {libraries_.begin(), libraries_.end()};
}

std::shared_ptr<VoruzaLibraryComposite> LibraryManagerDouble::libraryWithId(const std::string& libraryId)
{
    std::lock_guard lock(mutex_);
    for (const auto& library : libraries_) {
        if (library->libraryId() == libraryId)
            return library;
    }
    return nullptr;
}

// Only setDefaultLibrary chooses it; adding or creating a library leaves the default as it was.
std::shared_ptr<VoruzaLibraryComposite> LibraryManagerDouble::getDefaultLibrary()
{
    std::lock_guard lock(mutex_);
    return defaultLibrary_;
}

std::shared_ptr<VoruzaLibraryComposite> LibraryManagerDouble::newLibraryWithName(const std::string& name,
                                                                                 ns::ErrorPtr* error)
{
    std::lock_guard lock(mutex_);
    // A manager that is not started refuses with an error, if the caller wants one, and the name
    // is not recorded as created.
    if (!started_) {
        if (error)
            *error = ns::Error::create("VoruzaLibraryDouble", 3);
        return nullptr;
    }
    // The name goes in first, so the count in the id starts at one: the first library is
    // "created-1", the second "created-2". The name itself is kept only in this list.
    createdNames_.push_back(name);
    auto library = std::make_shared<LibraryDouble>("created-" + std::to_string(createdNames_.size()));
    libraries_.push_back(library);
    return library;
}

// Calls are counted even when the manager is stopped and the result is false. The syncing state is
// not touched; setSyncing controls that.
bool LibraryManagerDouble::sync()
{
    std::lock_guard lock(mutex_);
    ++syncs_;
    return started_;
}

// Only the flag and the counter change: libraries and delegates stay, and a repeated call is
// counted again.
void LibraryManagerDouble::shutdown()
{
    std::lock_guard lock(mutex_);
    ++shutdowns_;
    started_ = false;
}

void LibraryManagerDouble::reportElementUsed(const std::shared_ptr<VoruzaLibraryComposite>& library,
                                             const std::shared_ptr<VoruzaLibraryElement>& element,
                                             const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                                             const std::string& operationType)
{
    std::lock_guard lock(mutex_);
    // A null library or element is recorded as an empty id, and of the representation only whether
    // there was one, so a report keeps no object alive.
    reports_.push_back({library ? library->libraryId() : "", element ? element->elementId() : "", operationType,
                        representation != nullptr});
}

// A delegate registered twice keeps one entry with the options of the first call, while the log
// shows both calls.
void LibraryManagerDouble::registerDelegate(const std::weak_ptr<VoruzaLibraryDelegate>& delegate,
                                            const VoruzaLibraryDelegateStartupOptions& options)
{
    std::lock_guard lock(mutex_);
    registrationLog_.push_back("register");
    auto target = delegate.lock();
    for (const auto& entry : delegates_) {
        if (entry.first.lock() == target)
            return;
    }
    delegates_.emplace_back(delegate, options);
}

void LibraryManagerDouble::deregisterDelegate(const VoruzaLibraryDelegate* delegate)
{
    std::lock_guard lock(mutex_);
    registrationLog_.push_back("deregister");
    // A delegate that is being destroyed has no strong owner left: compare without locking it.
    std::erase_if(delegates_, [delegate](const auto& entry) {
        // A delegate inside its own destructor locks to null and goes by the first test; the same
        // test clears entries whose delegates are already gone.
        auto live = entry.first.lock();
        return !live || live.get() == delegate;
    });
}

std::vector<std::shared_ptr<VoruzaLibraryDelegate>> LibraryManagerDouble::delegates()
{
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<VoruzaLibraryDelegate>> live;
    for (const auto& entry : delegates_) {
        if (auto delegate = entry.first.lock())
            live.push_back(delegate);
    }
    return live;
}

// Entries of expired delegates are included here but not in delegates(), so positions in the two
// lists need not match.
std::vector<VoruzaLibraryDelegateStartupOptions> LibraryManagerDouble::delegateOptions()
{
    std::lock_guard lock(mutex_);
    std::vector<VoruzaLibraryDelegateStartupOptions> options;
    for (const auto& entry : delegates_)
        options.push_back(entry.second);
    return options;
}

std::vector<std::string> LibraryManagerDouble::registrationLog()
{
    std::lock_guard lock(mutex_);
    return registrationLog_;
}

// Sets the state directly, without counting as a shutdown.
void LibraryManagerDouble::setStarted(bool started)
{
    std::lock_guard lock(mutex_);
    started_ = started;
}

std::shared_ptr<LibraryDouble> LibraryManagerDouble::addLibrary(const std::string& libraryId)
{
    auto library = std::make_shared<LibraryDouble>(libraryId);
    std::lock_guard lock(mutex_);
    libraries_.push_back(library);
    return library;
}

// The library must not be null, since libraryWithId reads the id of each one it passes.
void LibraryManagerDouble::addLibrary(std::shared_ptr<VoruzaLibraryComposite> library)
{
    std::lock_guard lock(mutex_);
    libraries_.push_back(std::move(library));
}

// Empty until setRootFolder has been called, as is the renditions folder.
std::optional<std::string> LibraryManagerDouble::rootLibrariesURL()
{
    std::lock_guard lock(mutex_);
    return root_ ? std::optional(ns::path::appendingComponent(*root_, "libraries")) : std::nullopt;
}

std::optional<std::string> LibraryManagerDouble::rootRenditionsURL()
{
    std::lock_guard lock(mutex_);
    return root_ ? std::optional(ns::path::appendingComponent(*root_, "renditions")) : std::nullopt;
}

std::shared_ptr<VoruzaCloud> LibraryManagerDouble::cloud()
{
    std::lock_guard lock(mutex_);
    return cloud_;
}

void LibraryManagerDouble::libraryChanged(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    std::lock_guard lock(mutex_);
    changed_.push_back(library ? library->libraryId() : "");
}

// Asks whether any delegate wants the type. If none sets a filter, every type passes, but a single
// filter narrows the result for all: with one delegate unfiltered and another listing only "x",
// "x" passes and "y" does not.
bool LibraryManagerDouble::isTypeInElementTypesFilter(const std::optional<std::string>& type)
{
    if (!type)
        return false;
    std::lock_guard lock(mutex_);
    bool narrowed = false;
    for (const auto& entry : delegates_) {
        const auto types = entry.second.elementTypesFilter().value_or(std::vector<std::string>{});
        narrowed = narrowed || !types.empty();
        if (std::find(types.begin(), types.end(), *type) != types.end())
            return true;
    }
    return !narrowed;
}

// Looks at this delegate's filter alone, so an unfiltered one accepts "y" even when another
// delegate lists only "x". A delegate that is not registered accepts nothing.
bool LibraryManagerDouble::isTypeInDelegateElementTypesFilter(const std::optional<std::string>& type,
                                                              const std::shared_ptr<VoruzaLibraryDelegate>& forDelegate)
{
    if (!type || !forDelegate)
        return false;
    std::lock_guard lock(mutex_);
    for (const auto& entry : delegates_) {
        if (entry.first.lock() != forDelegate)
            continue;
        const auto types = entry.second.elementTypesFilter().value_or(std::vector<std::string>{});
        return types.empty() || std::find(types.begin(), types.end(), *type) != types.end();
    }
    return false;
}

// The folders are made before the root is set, so nobody is given a path before its creation was
// tried. A failure to create them is not reported.
void LibraryManagerDouble::setRootFolder(const std::string& root)
{
    auto files = ns::FileManager::defaultManager();
    ns::ErrorPtr error;
    (void)files->createDirectoryAtPath(ns::path::appendingComponent(root, "libraries"), true, &error);
    (void)files->createDirectoryAtPath(ns::path::appendingComponent(root, "renditions"), true, &error);
    std::lock_guard lock(mutex_);
    root_ = root;
}

void LibraryManagerDouble::setCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    std::lock_guard lock(mutex_);
    cloud_ = std::move(cloud);
}

std::vector<std::string> LibraryManagerDouble::changedLibraries()
{
    std::lock_guard lock(mutex_);
    return changed_;
}

void LibraryManagerDouble::setDefaultLibrary(std::shared_ptr<VoruzaLibraryComposite> library)
{
    std::lock_guard lock(mutex_);
    defaultLibrary_ = std::move(library);
}

std::vector<std::string> LibraryManagerDouble::createdNames()
{
    std::lock_guard lock(mutex_);
    return createdNames_;
}

// Every read is counted, so a test can tell whether the code under test asked. Only the syncing
// field is filled in; the others keep their defaults.
VoruzaLibrarySyncStatus LibraryManagerDouble::getSyncStatus()
{
    std::lock_guard lock(mutex_);
    ++syncStatusReads_;
    VoruzaLibrarySyncStatus status;
    status.syncing = syncing_;
    return status;
}

int LibraryManagerDouble::syncStatusReads()
{
    std::lock_guard lock(mutex_);
    return syncStatusReads_;
}

void LibraryManagerDouble::setSyncing(bool syncing)
{
    std::lock_guard lock(mutex_);
    syncing_ = syncing;
}

int LibraryManagerDouble::syncCount()
{
    std::lock_guard lock(mutex_);
    return syncs_;
}

int LibraryManagerDouble::shutdownCount()
{
    std::lock_guard lock(mutex_);
    return shutdowns_;
}

std::vector<LibraryManagerDouble::Report> LibraryManagerDouble::reports()
{
    std::lock_guard lock(mutex_);
    return reports_;
}

// The former instance is remembered before the body replaces it.
LibraryManagerScope::LibraryManagerScope()
    : double_(std::make_shared<LibraryManagerDouble>()), previous_(VoruzaLibraryManager::sharedInstance())
{
    VoruzaLibraryManager::setSharedInstance(double_);
}

// Nested scopes have to end in reverse order: if the outer one ended first, the inner one would
// afterwards put the outer double back as the shared instance.
LibraryManagerScope::~LibraryManagerScope()
{
    VoruzaLibraryManager::setSharedInstance(previous_);
}

} // namespace voruza::testing
