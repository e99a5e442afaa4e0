#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ns {
class Progress;
}
class VoruzaAsset;
class VoruzaCloud;
class VoruzaNetworkHTTPRequest;

inline constexpr const char VoruzaSendToDesktopApplicationErrorDomain[] = "VoruzaSendToDesktopApplicationErrorDomain";
enum VoruzaSendToDesktopApplicationErrorCode : long {
    VoruzaSendToDesktopApplicationErrorBadInput = 1,
    VoruzaSendToDesktopApplicationErrorCopyFailed = 2,
};

// The keys of the item the picture and bytes sends go through (each text equals its name): the file name without
// extension (required), then a picture sent as PNG or bytes sent as they are with their MIME type and extension.
inline constexpr const char VoruzaSendToDesktopApplicationItemKeyName[] = "VoruzaSendToDesktopApplicationItemKeyName";
inline constexpr const char VoruzaSendToDesktopApplicationItemKeyImage[] = "VoruzaSendToDesktopApplicationItemKeyImage";
inline constexpr const char VoruzaSendToDesktopApplicationItemKeyData[] = "VoruzaSendToDesktopApplicationItemKeyData";
inline constexpr const char VoruzaSendToDesktopApplicationItemKeyDataType[] =
    "VoruzaSendToDesktopApplicationItemKeyDataType";
inline constexpr const char VoruzaSendToDesktopApplicationItemKeyDataExtension[] =
    "VoruzaSendToDesktopApplicationItemKeyDataExtension";
// A value of another kind than its key's (a name that is no text, a picture that is bytes) counts as absent.
using VoruzaSendToDesktopApplicationItem = std::map<std::string, std::variant<std::string, ns::Data, cg::Image>>;

// The maker's desktop applications a send can go to; the number is what the notice and the tables use.
enum class VoruzaDesktopApplication : std::int64_t { Unknown = 0, Tamsor = 1, Linovar = 2, Pagera = 3 };

// The handle of one send: its upload or copy request, through which the caller follows progress, cancels or
// changes the priority.
class VoruzaSendToDesktopApplicationRequest {
public:
    using ProgressBlock = std::function<void(double fraction)>;

    explicit VoruzaSendToDesktopApplicationRequest(ProgressBlock progressBlock)
        : progressBlock_(std::move(progressBlock))
    {
    }

    std::shared_ptr<VoruzaNetworkHTTPRequest> httpRequest() const;
    void setHttpRequest(std::shared_ptr<VoruzaNetworkHTTPRequest> request);
    const ProgressBlock& progressBlock() const { return progressBlock_; }
    // Whether the request, or its progress, reports cancelled.
    bool isCancelled() const;

    // Each change of the progress's "fractionCompleted" reaches the progress block on the main queue.
    void addObserverForProgress(const std::shared_ptr<ns::Progress>& progress);
    // Stopping twice (a cancel, then the transfer's end) is harmless.
    void removeObserverForProgress(const std::shared_ptr<ns::Progress>& progress);

private:
    mutable std::mutex mutex_; // guards httpRequest_: set on the caller's thread, read on the network's
    std::shared_ptr<VoruzaNetworkHTTPRequest> httpRequest_;
    const ProgressBlock progressBlock_;
    std::mutex progressLock_; // "com.voruza.qj.sendToDesktop.lock": held while the observation is removed
    bool observing_ = false;  // guarded by progressLock_
};

// Sends a picture, bytes, a cloud file or a local file to a desktop application of the user's: the content goes
// to "temp/<uuid>" in cloud storage, then a push notice tells the application to open it. Every block runs on the
// main queue; a send reports at most one outcome. Each send returns its handle, or none when it failed before
// any request.
class VoruzaSendToDesktopApplication {
public:
    using RequestPtr = std::shared_ptr<VoruzaSendToDesktopApplicationRequest>;
    using SuccessBlock = std::function<void()>;
    using ProgressBlock = VoruzaSendToDesktopApplicationRequest::ProgressBlock;
    using CancellationBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;
    using CloudPtr = std::shared_ptr<VoruzaCloud>;

    static constexpr double kCopyTimeout = 300;
    // The pace of the copy's monitor, whatever "retry-after" asks: never a tight loop, never a pinned thread.
    static constexpr long kShortestPoll = 1;
    static constexpr long kLongestPoll = 30;

    // The picture as PNG, named `name` plus ".png".
    static RequestPtr sendImage(const cg::Image& image, VoruzaDesktopApplication application, const std::string& name,
                                SuccessBlock onSuccess, ProgressBlock onProgress, CancellationBlock onCancellation,
                                ErrorBlock onError);
    // The bytes under `name` (with or without extension) with the extension the type and the name agree on.
    static RequestPtr sendData(const ns::Data& data, const std::string& type, VoruzaDesktopApplication application,
                               const std::string& name, SuccessBlock onSuccess, ProgressBlock onProgress,
                               CancellationBlock onCancellation, ErrorBlock onError);
    // A copy inside storage of the asset (its href, type, name and cloud), under `name` or the asset's name.
    static RequestPtr sendAsset(const std::shared_ptr<VoruzaAsset>& asset, VoruzaDesktopApplication application,
                                const std::optional<std::string>& name, SuccessBlock onSuccess,
                                ProgressBlock onProgress, CancellationBlock onCancellation, ErrorBlock onError);
    // The file streamed from disk, under `name` or the file's own name.
    static RequestPtr sendLocalFile(const ns::URL& fileURL, const std::string& type,
                                    VoruzaDesktopApplication application, const std::optional<std::string>& name,
                                    SuccessBlock onSuccess, ProgressBlock onProgress, CancellationBlock onCancellation,
                                    ErrorBlock onError);
    // The same sends into a cloud of the caller's (none: the default cloud). For an asset the cloud names the
    // notice's cloud only; the copy stays in the asset's own.
    static RequestPtr sendImage(const cg::Image& image, VoruzaDesktopApplication application, const std::string& name,
                                const CloudPtr& inCloud, SuccessBlock onSuccess, ProgressBlock onProgress,
                                CancellationBlock onCancellation, ErrorBlock onError);
    static RequestPtr sendData(const ns::Data& data, const std::string& type, VoruzaDesktopApplication application,
                               const std::string& name, const CloudPtr& inCloud, SuccessBlock onSuccess,
                               ProgressBlock onProgress, CancellationBlock onCancellation, ErrorBlock onError);
    static RequestPtr sendAsset(const std::shared_ptr<VoruzaAsset>& asset, VoruzaDesktopApplication application,
                                const std::optional<std::string>& name, const CloudPtr& inCloud, SuccessBlock onSuccess,
                                ProgressBlock onProgress, CancellationBlock onCancellation, ErrorBlock onError);
    static RequestPtr sendLocalFile(const ns::URL& fileURL, const std::string& type,
                                    VoruzaDesktopApplication application, const std::optional<std::string>& name,
                                    const CloudPtr& inCloud, SuccessBlock onSuccess, ProgressBlock onProgress,
                                    CancellationBlock onCancellation, ErrorBlock onError);

    // The road of the picture and bytes sends: a name and a picture or bytes, else code 1 and no handle. A picture
    // wins over bytes and goes as "name.png"; bytes go under their type as "name.extension".
    static RequestPtr sendItem(const VoruzaSendToDesktopApplicationItem& item, VoruzaDesktopApplication application,
                               const CloudPtr& cloud, SuccessBlock successBlock, ProgressBlock progressBlock,
                               CancellationBlock cancellationBlock, ErrorBlock errorBlock);

    // Cancels the upload or copy; the monitor and the notice, once under way, are not reachable through it.
    static void cancelSendToDesktopRequest(const RequestPtr& request);
    // Sets the upload's or copy's queue priority; its progress reports end.
    static void changeSendToDesktopRequestPriority(const RequestPtr& request, long priority);

    // The notification session's tables, by application number.
    static const std::vector<std::string>& applicationString();
    static const std::vector<std::string>& appNotificationID();
    // "Tamsor", "Linovar", "Pagera"; empty for any other value.
    static std::string analyticsNameForApplication(VoruzaDesktopApplication application);

    // The extension a file of that type goes under: the given one when the kit's table maps it to the type,
    // else the type's own, else the given one; none (and code 1) when there is none.
    static std::optional<std::string> updateExtension(const std::optional<std::string>& extension,
                                                      const std::optional<std::string>& mimeType, ns::ErrorPtr* error);
    // The copy's answer as the monitor reads it: the href to poll, or none; false when the body is no JSON object.
    [[nodiscard]] static bool readCopyAnswer(const std::optional<ns::Data>& body, std::optional<std::string>& href,
                                             ns::ErrorPtr* error);
    // Whether a monitor href stays on the storage service: a path, never a URL of another host.
    static bool isStorageRelativeHref(const std::string& href);
    // The wait a "retry-after" value asks, clamped to 1–30 seconds; text that is no number counts as 0.
    static long monitorWaitSeconds(const std::optional<std::string>& retryAfter);
};
