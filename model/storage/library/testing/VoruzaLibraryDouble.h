#pragma once

#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace voruza::testing {

class LibraryElementDouble : public VoruzaLibraryElement {
public:
    LibraryElementDouble(std::string elementId, std::string name, double created, std::string type)
        : elementId_(std::move(elementId)), name_(std::move(name)), type_(std::move(type)), created_(created)
    {
    }
    std::string type() const override;
    std::string name() const override;
    std::string elementId() const override { return elementId_; }
    double created() const override { return created_; }
    void setName(std::string name);

private:
    mutable std::mutex mutex_;
    const std::string elementId_;
    std::string name_;
    const std::string type_;
    const double created_;
};

// How a library answers a request for a representation's file.
enum class FileAnswer {
    Deliver, // true; the path reaches the completion when the test releases it
    Fail,    // true; an error reaches the error handler when the test releases it
    Refuse,  // false; nothing is called
};

class LibraryRepresentationDouble : public VoruzaLibraryRepresentation {
public:
    LibraryRepresentationDouble(std::string contentType, std::string path, FileAnswer answer)
        : contentType(std::move(contentType)), path(std::move(path)), answer(answer)
    {
    }
    const std::string contentType;
    const std::string path;
    const FileAnswer answer;
};

class LibraryDouble : public VoruzaLibraryComposite {
public:
    explicit LibraryDouble(std::string libraryId) : libraryId_(std::move(libraryId)) {}

    std::string libraryId() const override { return libraryId_; }
    bool isPendingDelete() const override;
    std::vector<std::shared_ptr<VoruzaLibraryElement>> allElements() override;
    std::shared_ptr<VoruzaLibraryElement> elementWithId(const std::string& elementId) override;
    std::shared_ptr<VoruzaLibraryRepresentation>
    firstRepresentationOfType(const std::string& contentType,
                              const std::shared_ptr<VoruzaLibraryElement>& element) override;
    bool filePathForRepresentation(const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                                   const std::shared_ptr<ns::OperationQueue>& handlerQueue, PathHandler onComplete,
                                   ErrorHandler onError) override;

    void setPendingDelete(bool pending);
    std::shared_ptr<LibraryElementDouble> addElement(const std::string& elementId, const std::string& name,
                                                     double created,
                                                     const std::string& type = VoruzaDesignLibraryBrushElementType);
    void removeElement(const std::string& elementId);
    // Representations of an element are looked up in the order they were added.
    std::shared_ptr<LibraryRepresentationDouble> addRepresentation(const std::shared_ptr<LibraryElementDouble>& element,
                                                                   const std::string& contentType,
                                                                   const std::string& path,
                                                                   FileAnswer answer = FileAnswer::Deliver);

    // Every request so far, in order, with the element it belongs to.
    std::vector<std::pair<std::shared_ptr<LibraryElementDouble>, std::shared_ptr<LibraryRepresentationDouble>>>
    requests();
    // Requests whose answer is still held back.
    std::size_t pendingCount();
    // Hands the oldest held-back answer to its queue; false when none is held.
    bool releaseNext();
    void releaseAll();
    // Forgets every held-back answer unanswered.
    void dropPending();

private:
    struct Entry {
        std::shared_ptr<LibraryElementDouble> element;
        std::vector<std::shared_ptr<LibraryRepresentationDouble>> representations;
    };
    struct Pending {
        std::shared_ptr<LibraryRepresentationDouble> representation;
        std::shared_ptr<ns::OperationQueue> queue;
        PathHandler onComplete;
        ErrorHandler onError;
    };

    mutable std::mutex mutex_;
    const std::string libraryId_;
    bool pendingDelete_ = false;
    std::vector<Entry> entries_;
    std::vector<std::pair<std::shared_ptr<LibraryElementDouble>, std::shared_ptr<LibraryRepresentationDouble>>>
        requests_;
    std::vector<Pending> pending_;
};

class LibraryManagerDouble : public VoruzaLibraryManager {
public:
    ~LibraryManagerDouble() override;
    bool isStarted() override;
    std::vector<std::shared_ptr<VoruzaLibraryComposite>> libraries() override;
    std::shared_ptr<VoruzaLibraryComposite> libraryWithId(const std::string& libraryId) override;
    std::shared_ptr<VoruzaLibraryComposite> getDefaultLibrary() override;
    std::shared_ptr<VoruzaLibraryComposite> newLibraryWithName(const std::string& name, ns::ErrorPtr* error) override;
    bool sync() override;
    // Whether a sync runs, as the test sets it.
    VoruzaLibrarySyncStatus getSyncStatus() override;
    void setSyncing(bool syncing);
    // How often getSyncStatus was asked.
    int syncStatusReads();
    void shutdown() override;
    void reportElementUsed(const std::shared_ptr<VoruzaLibraryComposite>& library,
                           const std::shared_ptr<VoruzaLibraryElement>& element,
                           const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                           const std::string& operationType) override;
    void registerDelegate(const std::weak_ptr<VoruzaLibraryDelegate>& delegate,
                          const VoruzaLibraryDelegateStartupOptions& options) override;
    void deregisterDelegate(const VoruzaLibraryDelegate* delegate) override;
    std::optional<std::string> rootLibrariesURL() override;
    std::optional<std::string> rootRenditionsURL() override;
    std::shared_ptr<VoruzaCloud> cloud() override;
    void libraryChanged(const std::shared_ptr<VoruzaLibraryComposite>& library) override;
    bool isTypeInElementTypesFilter(const std::optional<std::string>& type) override;
    bool isTypeInDelegateElementTypesFilter(const std::optional<std::string>& type,
                                            const std::shared_ptr<VoruzaLibraryDelegate>& forDelegate) override;

    // Real libraries are made under root/libraries and root/renditions, which this creates.
    void setRootFolder(const std::string& root);
    void setCloud(std::shared_ptr<VoruzaCloud> cloud);
    // Ids of the libraries told as changed, one entry per commit.
    std::vector<std::string> changedLibraries();

    // The delegates registered now, in order, and the options each came with.
    std::vector<std::shared_ptr<VoruzaLibraryDelegate>> delegates();
    std::vector<VoruzaLibraryDelegateStartupOptions> delegateOptions();
    // Every registration and deregistration so far, "register" or "deregister".
    std::vector<std::string> registrationLog();

    // Started as a test wants it; shutdown returns it to not started.
    void setStarted(bool started);
    std::shared_ptr<LibraryDouble> addLibrary(const std::string& libraryId);
    // Lists a library the test made, a real one on disk as a rule.
    void addLibrary(std::shared_ptr<VoruzaLibraryComposite> library);
    // The library getDefaultLibrary answers (none by default).
    void setDefaultLibrary(std::shared_ptr<VoruzaLibraryComposite> library);
    // Names given to newLibraryWithName while started, in order.
    std::vector<std::string> createdNames();
    int syncCount();
    int shutdownCount();
    struct Report {
        std::string libraryId, elementId, operationType;
        bool withRepresentation = false;
    };
    std::vector<Report> reports();

private:
    std::mutex mutex_;
    bool started_ = true;
    std::vector<std::shared_ptr<VoruzaLibraryComposite>> libraries_;
    std::shared_ptr<VoruzaLibraryComposite> defaultLibrary_;
    std::optional<std::string> root_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::vector<std::string> changed_;
    std::vector<std::string> createdNames_;
    int syncs_ = 0;
    bool syncing_ = false;
    int syncStatusReads_ = 0;
    int shutdowns_ = 0;
    std::vector<Report> reports_;
    std::vector<std::pair<std::weak_ptr<VoruzaLibraryDelegate>, VoruzaLibraryDelegateStartupOptions>> delegates_;
    std::vector<std::string> registrationLog_;
};

// Installs a fresh manager double for its lifetime and puts back what was installed before.
class LibraryManagerScope {
public:
    LibraryManagerScope();
    ~LibraryManagerScope();
    LibraryManagerScope(const LibraryManagerScope&) = delete;
    LibraryManagerScope& operator=(const LibraryManagerScope&) = delete;

    LibraryManagerDouble& manager() { return *double_; }

private:
    std::shared_ptr<LibraryManagerDouble> double_;
    std::shared_ptr<VoruzaLibraryManager> previous_;
};

} // namespace voruza::testing
