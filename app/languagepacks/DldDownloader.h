#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Error.h"
#include "platform/net/URLConnection.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

inline constexpr const char kDldDownloaderErrorDomain[] = "com.voruza.globalization.dld.downloader";

enum DldDownloaderErrorCode : long {
    kDldErrorDownloadInProgress = 100,
    kDldErrorBadURL = 101,
    kDldErrorBadRequest = 102,
    kDldErrorConnectionFailed = 103,
    kDldErrorBadStatus = 104,
};

class DldDownloaderDelegate {
public:
    virtual ~DldDownloaderDelegate() = default;
    virtual void downloadSuccess(const std::string& path) = 0;
    virtual void fileNotModified() = 0;
    virtual void downloadError(const ns::ErrorPtr& error) = 0;
};

// Fetches one language pack over HTTP on the main run loop, asking the server whether it changed since
// the stored copy.
class DldDownloader : public ns::URLConnectionDataDelegate, public std::enable_shared_from_this<DldDownloader> {
public:
    // Packs are string tables; anything larger is refused.
    static constexpr std::size_t kMaximumPackSize = 16 * 1024 * 1024;

    static std::shared_ptr<DldDownloader> initWithDelegate(std::weak_ptr<DldDownloaderDelegate> delegate);
    ~DldDownloader() override;

    // Starts the request; false and the error when it cannot start. Only https is fetched, except from the
    // loopback address.
    [[nodiscard]] bool download(const std::string& url, const std::string& path,
                                const std::optional<ns::Date>& lastModified, ns::ErrorPtr* error);
    // Stops a running request without any callback.
    void cancelCurrentConnection();

    bool isDownloading() const { return isDownloading_; }
    const std::optional<ns::Date>& lastModifiedServer() const { return lastModifiedServer_; }
    long lastStatusCode() const { return lastStatusCode_; }
    const std::string& url() const { return url_; }
    const std::string& path() const { return path_; }

    // The HTTP date form of "If-Modified-Since" and "Last-Modified".
    static std::string httpDateString(ns::Date date);
    static std::optional<ns::Date> httpDateFromString(const std::string& text);

    void connectionDidReceiveResponse(ns::URLConnection&, const ns::HTTPURLResponse& response) override;
    void connectionDidReceiveData(ns::URLConnection&, const ns::Data& data) override;
    void connectionDidFailWithError(ns::URLConnection&, const ns::ErrorPtr& error) override;
    void connectionDidFinishLoading(ns::URLConnection&) override;

    DldDownloader() = default;

private:
    void finishWithError(const ns::ErrorPtr& error);

    std::weak_ptr<DldDownloaderDelegate> delegate_;
    bool isDownloading_ = false;
    std::shared_ptr<ns::URLConnection> connection_;
    ns::Data receivedData_;
    std::string url_;
    std::string path_;
    long lastStatusCode_ = 0;
    std::optional<ns::Date> lastModifiedServer_;
};
