#pragma once

#include "device/kit/core/VoruzaClipboardDataService.h"
#include "model/network/VoruzaNetworkHTTPService.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VoruzaNetworkHTTPRequest;
class VoruzaServiceConnectionWatch;
namespace ns {
class Timer;
}

inline constexpr const char VoruzaClipboardAccept[] = "application/vnd.voruza.directory+json";
// The domain of the match of a pen that holds no owner link.
inline constexpr const char VoruzaClipboardPenNotLinkedDomain[] = "Pen is not linked to any cirrane account";

// The cloud clipboard in the user's storage: pen registration, match and rename, clippings and favourites
// uploaded, listed, fetched and deleted. Each instance owns its HTTP service, follows sign-in and watches
// its connection. Calls may come from any thread, one thread at a time; every block runs on the main queue,
// and a request still running keeps its service alive.
class VoruzaCloudClipboardDataService : public VoruzaClipboardDataService,
                                        public VoruzaNetworkHTTPServiceDelegate,
                                        public std::enable_shared_from_this<VoruzaCloudClipboardDataService> {
public:
    // Our own failures, in the client's domain.
    static constexpr long kErrorRefusedInput = 2; // a link, name or pen text that cannot go into a request
    static constexpr long kErrorPenStep = 3;      // the pen could not store or give a link
    static constexpr long kErrorUnreadableAnswer = 4;

    static std::shared_ptr<VoruzaCloudClipboardDataService> create();
    // Makes this the client every part of the kit gets from VoruzaClipboardDataService::create.
    static void install();
    // How many instances the process made.
    static std::int32_t clipboardDataServiceNumber();

    VoruzaCloudClipboardDataService();
    ~VoruzaCloudClipboardDataService() override;
    VoruzaCloudClipboardDataService(const VoruzaCloudClipboardDataService&) = delete;
    VoruzaCloudClipboardDataService& operator=(const VoruzaCloudClipboardDataService&) = delete;

    std::shared_ptr<VoruzaClipboardDataServiceDelegate> delegate() const override;
    void setDelegate(std::weak_ptr<VoruzaClipboardDataServiceDelegate> delegate) override;
    const std::shared_ptr<VoruzaNetworkHTTPService>& networkService() const { return networkService_; }
    std::shared_ptr<ns::Timer> connectionTimer() const;
    const std::shared_ptr<VoruzaServiceConnectionWatch>& connectionWatch() const { return watch_; }
    bool triedReconnecting() const;

    void getThumbnailWithPen(const PenPtr& pen, const std::string& forName, std::int64_t width, DataCompleted completed,
                             Failure failure) override;
    void getImageWithPen(const PenPtr& pen, const std::string& forName, DataCompleted completed,
                         Failure failure) override;
    void getThumbnailWithPenForDeviceLink(const PenPtr& pen, const std::string& forDeviceLink, std::int64_t width,
                                          DataCompleted completed, Failure failure) override;
    void getImageWithPenForDeviceLink(const PenPtr& pen, const std::string& forDeviceLink, DataCompleted completed,
                                      Failure failure) override;
    void getPermanentClippingsWithPen(const PenPtr& pen, NamesCompleted complete, Failure failure) override;
    void cirraneAccountRegistrationWithPen(const PenPtr& pen, const std::string& penName, Completed completed,
                                           Failure failure) override;
    void matchCirraneAccountWithPen(const PenPtr& pen, MatchSuccess success, Failure failure) override;
    void updatePenNameWithPen(const PenPtr& pen, const std::string& penName, Completed completed,
                              Failure failure) override;
    void getLatestTemporaryItemFromPen(const PenPtr& pen, const std::string& withRenditionContentType,
                                       ItemSuccess success, Failure failure) override;
    void savePermanentItem(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item, Completed success,
                           Failure failure) override;
    void saveClipboardItem(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item, const PenPtr& withPen,
                           bool pinned, Completed success, Failure failure) override;
    void deleteItemWithPen(const PenPtr& pen, const std::string& name, Completed complete, Failure failure) override;
    void cancelAllRequests() override;
    void cancelFullImageRequests() override;
    void setNumberOfConcurrentRequests(long count) override;

    // The name when it has a character, else the pen's model name.
    static std::string safeNameForPen(const PenPtr& pen, const std::string& userSuppliedPenName);
    // `count` letters from "a" to "y".
    static std::string generateRandomString(std::int32_t count);
    static std::optional<std::string> getOwnerLink(const PenPtr& pen);
    [[nodiscard]] bool refreshAccessTokenForService(VoruzaNetworkHTTPService& service);
    void stopConnectionTimer();

    // VoruzaNetworkHTTPServiceDelegate
    bool HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service) override;
    void HTTPServiceDidDisconnect(VoruzaNetworkHTTPService& service) override;
    bool HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary) override;
    bool implementsHTTPServiceIsActive() const override { return true; }
    void HTTPServiceIsActive(VoruzaNetworkHTTPService& service) override;

private:
    using ResponsePtr = VoruzaNetworkHTTPService::ResponsePtr;
    using Answer = std::function<void(const ResponsePtr&)>;
    enum class Cancellable { Yes, No };

    void start();
    // Sends the request (path relative to the base URL) and hands the answer to `answer` on the HTTP thread;
    // the service stays alive until then.
    void send(const std::string& method, const std::string& path, const ns::HTTPHeaderFields& headers,
              std::optional<ns::Data> body, Cancellable cancellable, Answer answer);
    void getData(const std::string& path, const ns::HTTPHeaderFields& headers, bool needsBody, const char* logText,
                 Cancellable cancellable, DataCompleted completed, Failure failure);
    void identityRequest(const PenPtr& pen, const std::string& name, const std::string& suffix, Answer answer,
                         const Failure& failure);
    void upload(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item, const ns::HTTPHeaderFields& headers,
                Answer answer, const Failure& failure);

    std::vector<std::shared_ptr<VoruzaNetworkHTTPRequest>> requests_;
    // The full images by name, kept apart from `requests_` (same thread rule).
    std::vector<std::shared_ptr<VoruzaNetworkHTTPRequest>> fullImageRequests_;
    std::weak_ptr<VoruzaClipboardDataServiceDelegate> delegate_;
    std::shared_ptr<VoruzaNetworkHTTPService> networkService_;
    std::shared_ptr<VoruzaServiceConnectionWatch> watch_;
};
