#pragma once

#include "platform/foundation/objects/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VoruzaDevicePen;
class VoruzaDevicePenPasteboardItem;
class VoruzaClipboardDataService;

// Told when the service's token drew a 401 (on the main queue).
class VoruzaClipboardDataServiceDelegate {
public:
    virtual ~VoruzaClipboardDataServiceDelegate() = default;
    virtual void serviceNotAuthenticated() = 0;
};

// The client of the cloud clipboard in the user's storage, as the pen, the pen pasteboard, the clipboard
// cache and the browser call it. The cloud clipboard installs the real client's factory at start-up; until
// then every call fails. Blocks run on the main queue; the failure block always gets an error.
class VoruzaClipboardDataService {
public:
    using Completed = std::function<void()>;
    using Failure = std::function<void(const ns::ErrorPtr&)>;
    using MatchSuccess = std::function<void(bool)>;
    using DataCompleted = std::function<void(const ns::Data&)>;
    using NamesCompleted = std::function<void(const std::vector<std::string>&)>;
    using ItemSuccess = std::function<void(const std::shared_ptr<VoruzaDevicePenPasteboardItem>&)>;
    using PenPtr = std::shared_ptr<VoruzaDevicePen>;
    using Factory = std::function<std::shared_ptr<VoruzaClipboardDataService>()>;

    static constexpr const char* kErrorDomain = "VoruzaClipboardDataService";

    virtual ~VoruzaClipboardDataService() = default;

    // A new client for the current cloud, made by the installed factory (the pen's resetService makes its
    // replacement here too).
    [[nodiscard]] static std::shared_ptr<VoruzaClipboardDataService> create();
    // An empty factory goes back to the client that fails every call.
    static void installFactory(Factory factory);
    // The error every call of the client without a cloud clipboard gets.
    static ns::ErrorPtr unavailableError();

    virtual std::shared_ptr<VoruzaClipboardDataServiceDelegate> delegate() const { return nullptr; }
    virtual void setDelegate(std::weak_ptr<VoruzaClipboardDataServiceDelegate>) {}

    // Registers the pen to the signed-in account; the device link it gets is written to the pen.
    virtual void cirraneAccountRegistrationWithPen(const PenPtr& pen, const std::string& penName, Completed completed,
                                                   Failure failure) = 0;
    // Whether the pen's owner link is the signed-in account's device link.
    virtual void matchCirraneAccountWithPen(const PenPtr& pen, MatchSuccess success, Failure failure) = 0;
    virtual void updatePenNameWithPen(const PenPtr& pen, const std::string& penName, Completed completed,
                                      Failure failure) = 0;

    // Renditions and images of the pen's items by item name, or of any item by its device link.
    virtual void getThumbnailWithPen(const PenPtr& pen, const std::string& forName, std::int64_t width,
                                     DataCompleted completed, Failure failure);
    virtual void getImageWithPen(const PenPtr& pen, const std::string& forName, DataCompleted completed,
                                 Failure failure);
    virtual void getThumbnailWithPenForDeviceLink(const PenPtr& pen, const std::string& forDeviceLink,
                                                  std::int64_t width, DataCompleted completed, Failure failure);
    virtual void getImageWithPenForDeviceLink(const PenPtr& pen, const std::string& forDeviceLink,
                                              DataCompleted completed, Failure failure);
    // The item names of the account's favourites, newest first.
    virtual void getPermanentClippingsWithPen(const PenPtr& pen, NamesCompleted complete, Failure failure);
    // The pen's newest clipping; none when the pen holds none.
    virtual void getLatestTemporaryItemFromPen(const PenPtr& pen, const std::string& withRenditionContentType,
                                               ItemSuccess success, Failure failure);
    // A favourite (pinned, no pen).
    virtual void savePermanentItem(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item, Completed success,
                                   Failure failure);
    // A clipping of the pen; the pen keeps its new link.
    virtual void saveItem(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item, const PenPtr& withPen,
                          Completed success, Failure failure);
    virtual void saveClipboardItem(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item, const PenPtr& withPen,
                                   bool pinned, Completed success, Failure failure);
    virtual void deleteItemWithPen(const PenPtr& pen, const std::string& name, Completed complete, Failure failure);
    virtual void cancelAllRequests() {}
    // The full images by item name, which cancelAllRequests leaves running; the browser ends them as it closes.
    virtual void cancelFullImageRequests() {}
    virtual void setNumberOfConcurrentRequests(long) {}
};
