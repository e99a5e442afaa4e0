/*
 * Runs one HTTP request at a time, gathers the body in memory, writes it to the caller's path and
 * reports to a weakly held delegate. download() vets the address and starts a connection on the
 * current run loop; the connection's callbacks carry on from there with the response, the data,
 * and then the finish or the failure. The status noted with the response decides whether the
 * finish stores anything. connection_, isDownloading_ and receivedData_ describe the running
 * request and are reset together when it ends.
 */
#include "app/languagepacks/DldDownloader.h"

#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/net/URLError.h"
#include "platform/ui/kernel/Application.h"

namespace {

ns::ErrorPtr downloaderError(long code, const std::string& description)
{
    return ns::Error::create(kDldDownloaderErrorDomain, code,
                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey, description}}));
}

ns::DateFormatter& httpDateFormatter()
{
    // Made on first use and not deleted, so it can still be used while other statics are
    // destroyed. The fixed locale and zone keep the user's settings out of the header: 784903526
    // seconds after 1970 reads "Tue, 15 Nov 1994 12:45:26 GMT" everywhere.
    static ns::DateFormatter* formatter = [] {
        auto* f = new ns::DateFormatter();
        f->setDateFormat("eee, dd MMM yyyy HH:mm:ss zzz");
        f->setLocale("en_US_POSIX");
        f->setTimeZone("GMT");
        return f;
    }();
    return *formatter;
}

bool isLoopback(const std::string& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// Packs change what the interface says: fetch them only over TLS (the loopback address serves tests).
bool isSecure(const ns::URL& url)
{
    return url.scheme() == "https" || (url.scheme() == "http" && isLoopback(url.host()));
}

} // namespace

std::shared_ptr<DldDownloader> DldDownloader::initWithDelegate(std::weak_ptr<DldDownloaderDelegate> delegate)
{
    auto downloader = std::make_shared<DldDownloader>();
    downloader->delegate_ = std::move(delegate);
    // The observer holds a weak pointer: a strong one in the notification centre would keep the
    // downloader alive, and its destructor, which removes the observer, would not run.
    std::weak_ptr<DldDownloader> weak = downloader;
    ns::NotificationCenter::defaultCenter().addObserver(downloader.get(), ui::ApplicationDidEnterBackgroundNotification,
                                                        nullptr, [weak](const ns::Notification&) {
                                                            if (auto self = weak.lock())
                                                                self->cancelCurrentConnection();
                                                        });
    return downloader;
}

DldDownloader::~DldDownloader()
{
    // The observer was registered under this object's raw address, so the entry has to go before
    // the address can belong to something else.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (connection_)
        connection_->cancel();
}

std::string DldDownloader::httpDateString(ns::Date date)
{
    return httpDateFormatter().stringFromDate(date);
}

std::optional<ns::Date> DldDownloader::httpDateFromString(const std::string& text)
{
    return httpDateFormatter().dateFromString(text);
}

bool DldDownloader::download(const std::string& url, const std::string& path,
                             const std::optional<ns::Date>& lastModified, ns::ErrorPtr* error)
{
    auto fail = [&](long code, const std::string& description) {
        if (error)
            *error = downloaderError(code, description);
        return false;
    };
    // Tested before a field is written, so a refused call leaves the running request's address,
    // path and status as they were.
    if (isDownloading_)
        return fail(kDldErrorDownloadInProgress, "Another download in progress");
    url_ = url;
    path_ = path;
    lastStatusCode_ = 0;
    lastModifiedServer_.reset();

    // Text without a scheme or host is a bad URL (101); a well-formed address that is not secure
    // gets 102 below.
    auto parsed = ns::URL::URLWithString(url);
    if (!parsed || parsed->scheme().empty() || parsed->host().empty())
        return fail(kDldErrorBadURL, ns::format("Could not create URL from string %@", {url}));
    if (!isSecure(*parsed))
        return fail(kDldErrorBadRequest, ns::format("Could not create URL request from string %@", {url}));

    ns::URLRequest request(*parsed, ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 30);
    if (lastModified)
        request.setValue(httpDateString(*lastModified), "If-Modified-Since");

    // The connection gets a weak reference to this object as its delegate. weak_from_this() is
    // empty unless a shared_ptr owns the downloader, hence the construction through
    // initWithDelegate().
    auto connection = ns::URLConnection::create(request, weak_from_this());
    connection->scheduleInRunLoop(ns::RunLoop::current(), ns::RunLoopMode::Common);
    if (!connection->start())
        return fail(kDldErrorConnectionFailed, ns::format("URL connection failed for string %@", {url}));
    // Set only once the start has succeeded: after a failed start isDownloading() stays false and
    // a later call is not refused.
    connection_ = connection;
    isDownloading_ = true;
    receivedData_ = ns::Data();
    return true;
}

void DldDownloader::cancelCurrentConnection()
{
    // Being idle is an ordinary case here, since the background notification comes whether or not
    // a request runs.
    if (!connection_)
        return;
    connection_->cancel();
    connection_ = nullptr;
    isDownloading_ = false;
    receivedData_ = ns::Data();
}

// Gives up on a connection that may still be running, so it cancels it first. The state is reset
// before the delegate is told, so the delegate finds isDownloading() false.
void DldDownloader::finishWithError(const ns::ErrorPtr& error)
{
    if (connection_)
        connection_->cancel();
    connection_ = nullptr;
    isDownloading_ = false;
    receivedData_ = ns::Data();
    if (auto delegate = delegate_.lock())
        delegate->downloadError(error);
}

void DldDownloader::connectionDidReceiveResponse(ns::URLConnection&, const ns::HTTPURLResponse& response)
{
    // A redirect may not take the pack off TLS.
    if (!isSecure(response.url())) {
        // response.url() is the address that answered, while download() could vet only the first
        // one. The status is not recorded on this path and stays 0.
        finishWithError(ns::URLErrorWithCode(ns::kURLErrorSecureConnectionFailed, response.url().absoluteString()));
        return;
    }
    lastStatusCode_ = response.statusCode();
    if (auto modified = response.valueForHTTPHeaderField("Last-Modified"))
        lastModifiedServer_ = httpDateFromString(*modified);
    receivedData_ = ns::Data();
    // A 304 or an error status is reported here while the connection runs on to its end;
    // isDownloading() stays true until connectionDidFinishLoading(), which then returns without a
    // second report.
    if (lastStatusCode_ == 304) {
        if (auto delegate = delegate_.lock())
            delegate->fileNotModified();
    } else if (lastStatusCode_ != 200) {
        if (auto delegate = delegate_.lock())
            delegate->downloadError(
                downloaderError(kDldErrorBadStatus, ns::format("Error downloading from URL [%@]; status received [%ld]",
                                                               {url_, lastStatusCode_})));
    } else if (response.expectedContentLength() > static_cast<long long>(kMaximumPackSize)) {
        // A declared length over the limit ends the request before any of the body is gathered.
        // The data callback counts the bytes that really arrive, since a declared length may be
        // absent or wrong.
        finishWithError(ns::URLErrorWithCode(ns::kURLErrorDataLengthExceedsMaximum, url_));
    }
}

void DldDownloader::connectionDidReceiveData(ns::URLConnection&, const ns::Data& data)
{
    // Tested before appending, so the buffer does not grow past 16 * 1024 * 1024 = 16777216 bytes;
    // a body of exactly that size is accepted.
    if (receivedData_.length() + data.length() > kMaximumPackSize) {
        finishWithError(ns::URLErrorWithCode(ns::kURLErrorDataLengthExceedsMaximum, url_));
        return;
    }
    auto& bytes = receivedData_.mutableVector();
    bytes.insert(bytes.end(), data.bytes(), data.bytes() + data.length());
}

void DldDownloader::connectionDidFailWithError(ns::URLConnection&, const ns::ErrorPtr& error)
{
    connection_ = nullptr;
    isDownloading_ = false;
    receivedData_ = ns::Data();
    if (auto delegate = delegate_.lock())
        delegate->downloadError(error);
}

void DldDownloader::connectionDidFinishLoading(ns::URLConnection&)
{
    connection_ = nullptr;
    isDownloading_ = false;
    // The body is moved to a local so that the members can be reset before the file is written and
    // the delegate called.
    ns::Data data = std::move(receivedData_);
    receivedData_ = ns::Data();
    if (lastStatusCode_ != 200)
        return; // reported with the response
    if (!ns::FileManager::defaultManager()->writeData(data, path_, true))
        return;
    // The delegate is given a path and no data, so the file has to be written before this call.
    if (auto delegate = delegate_.lock())
        delegate->downloadSuccess(path_);
}
