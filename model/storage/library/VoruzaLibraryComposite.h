#pragma once

#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
}

class VoruzaLibraryElement;
class VoruzaLibraryRepresentation;

// One design library.
class VoruzaLibraryComposite {
public:
    using PathHandler = std::function<void(const std::string& path)>;
    using ErrorHandler = std::function<void(const ns::ErrorPtr& error)>;

    virtual ~VoruzaLibraryComposite() = default;

    virtual std::string libraryId() const = 0;
    virtual bool isPendingDelete() const = 0;
    // Every element, whatever its type, in the library's order.
    virtual std::vector<std::shared_ptr<VoruzaLibraryElement>> allElements() = 0;
    virtual std::shared_ptr<VoruzaLibraryElement> elementWithId(const std::string& elementId) = 0;
    // The element's first representation of exactly that content type (a component first, else a child
    // node), or null.
    virtual std::shared_ptr<VoruzaLibraryRepresentation>
    firstRepresentationOfType(const std::string& contentType, const std::shared_ptr<VoruzaLibraryElement>& element) = 0;
    // True when the local path will reach `onComplete`, or a failure `onError`, on `handlerQueue` (at once
    // for a local file, after a download otherwise); false when neither will be called.
    virtual bool filePathForRepresentation(const std::shared_ptr<VoruzaLibraryRepresentation>& representation,
                                           const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                           PathHandler onComplete, ErrorHandler onError) = 0;
};
