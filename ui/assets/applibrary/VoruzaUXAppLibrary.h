#pragma once

#include "model/assets/VoruzaAppLibraryDataSource.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/SharedSlot.h"
#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>

namespace ns::testing {
template <class T> struct SharedInstance;
}
namespace ui {
class Responder;
}
class VoruzaAppLibrarySession;
class VoruzaCloud;
class VoruzaUXAppLibraryImpl;
class VoruzaUXAppLibraryTrackerDelegate;

// The public entry of the catalogue of the maker's applications, one per process: it checks the parent and the
// cloud, then has a new presenter show the catalogue over the parent.
class VoruzaUXAppLibrary : public std::enable_shared_from_this<VoruzaUXAppLibrary> {
public:
    using Completion = std::function<void()>;
    using ErrorHandler = std::function<void(const ns::ErrorPtr&)>;
    using Parent = std::shared_ptr<ui::Responder>;
    using Tracker = std::weak_ptr<VoruzaUXAppLibraryTrackerDelegate>;

    static std::shared_ptr<VoruzaUXAppLibrary> sharedLibrary();
    VoruzaUXAppLibrary();
    virtual ~VoruzaUXAppLibrary() = default;

    // Over the key window's controller, unfiltered, in random order. Exactly one of the blocks runs once the
    // catalogue has closed or could not come up.
    virtual void popupAppLibrary(Completion completion, ErrorHandler onError);
    void popupAppLibraryWithParent(const Parent& parent, ns::ArrayPtr inclusionList, VoruzaAppLibraryOrder order,
                                   Completion onSuccess, ErrorHandler onError);
    void popupAppLibraryWithParent(const Parent& parent, ns::ArrayPtr filter, VoruzaAppLibraryFilterType filterType,
                                   VoruzaAppLibraryOrder order, Tracker tracker, Completion onSuccess,
                                   ErrorHandler onError);
    // The full operation: no parent is the key window's first view's controller; no cloud is the default one,
    // refreshed first when a signed-in user has none yet.
    void popupAppLibraryWithParent(Parent parent, ns::ArrayPtr filter, VoruzaAppLibraryFilterType filterType,
                                   VoruzaAppLibraryOrder order, Tracker tracker, std::shared_ptr<VoruzaCloud> cloud,
                                   Completion onSuccess, ErrorHandler onError);
    // Presents, once the parent is known to be a controller.
    void internalPopupAppLibraryWithParent(const Parent& parent, ns::ArrayPtr filter,
                                           VoruzaAppLibraryFilterType filterType, VoruzaAppLibraryOrder order,
                                           Tracker tracker, std::shared_ptr<VoruzaCloud> cloud, Completion onSuccess,
                                           ErrorHandler onError);

    const std::shared_ptr<VoruzaAppLibrarySession>& appLibrarySession() const { return session_; }
    // The presenter of the catalogue on screen, or of the last one.
    const std::shared_ptr<VoruzaUXAppLibraryImpl>& appLibraryImpl() const { return impl_; }

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaUXAppLibrary>& sharedSlot();

    std::shared_ptr<VoruzaAppLibrarySession> session_;
    std::shared_ptr<VoruzaUXAppLibraryImpl> impl_;
};
