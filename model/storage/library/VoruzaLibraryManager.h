#pragma once

#include "platform/foundation/Error.h"

#include <memory>
#include <string>
#include <vector>

class VoruzaLibraryComposite;
class VoruzaLibraryElement;
class VoruzaLibraryRepresentation;

// The process's design-library manager as its callers see it. The design-library subsystem installs the
// real one; until then there is none.
class VoruzaLibraryManager {
public:
    virtual ~VoruzaLibraryManager() = default;

    // The installed manager, or null.
    static std::shared_ptr<VoruzaLibraryManager> sharedInstance();
    static void setSharedInstance(std::shared_ptr<VoruzaLibraryManager> manager);

    // True once the manager was started on a root libraries folder.
    virtual bool isStarted() = 0;
    // A copy of the loaded libraries, in the manager's order.
    virtual std::vector<std::shared_ptr<VoruzaLibraryComposite>> libraries() = 0;
    virtual std::shared_ptr<VoruzaLibraryComposite> libraryWithId(const std::string& libraryId) = 0;
    // The earliest-created library not shared with the user, or null.
    virtual std::shared_ptr<VoruzaLibraryComposite> getDefaultLibrary() = 0;
    // Creates and lists a library; null (and `error` when given) while the manager is not started.
    virtual std::shared_ptr<VoruzaLibraryComposite> newLibraryWithName(const std::string& name,
                                                                       ns::ErrorPtr* error) = 0;
    // Synchronises the libraries now when sync is allowed; otherwise the delegates hear a sync error and
    // the answer is false.
    virtual bool sync() = 0;
    // Stops monitoring and transfers and returns to not started.
    virtual void shutdown() = 0;
    // Sends an element-use report; `representation` may be null.
    virtual void reportElementUsed(const std::shared_ptr<VoruzaLibraryComposite>& library,
                                   const std::shared_ptr<VoruzaLibraryElement>& element,
                                   const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                                   const std::string& operationType) = 0;
};
