#include "platform/net/ImageDownloadCache.h"

#include "platform/foundation/StringEncoding.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/URLError.h"
#include "platform/net/URLSession.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace ns {

namespace {

// Collects each task's body and wakes its waiter when it completes.
class Collector : public URLSessionDelegate {
public:
    struct Transfer {
        std::vector<std::uint8_t> body;
        ErrorPtr error;
        bool done = false;
    };

    void URLSessionDidReceiveData(URLSession&, URLSessionTask& task, const Data& data) override
    {
        std::lock_guard lock(mutex);
        auto& body = transfers[task.taskIdentifier()].body;
        body.insert(body.end(), data.bytes(), data.bytes() + data.length());
    }

    void URLSessionDidCompleteWithError(URLSession&, URLSessionTask& task, const ErrorPtr& error) override
    {
        std::lock_guard lock(mutex);
        auto& transfer = transfers[task.taskIdentifier()];
        transfer.error = error;
        transfer.done = true;
        finished.notify_all();
    }

    std::mutex mutex;
    std::condition_variable finished;
    std::map<std::uint64_t, Transfer> transfers;
};

struct Downloader {
    std::shared_ptr<Collector> collector = std::make_shared<Collector>();
    std::shared_ptr<URLSession> session =
        URLSession::sessionWithConfiguration(URLSessionConfiguration::defaultSessionConfiguration(), collector);
};

Downloader& downloader()
{
    // Lives for the process: transfers may still be reporting while it exits.
    static Downloader* instance = new Downloader();
    return *instance;
}

} // namespace

cg::Image ImageDownloadCache::fetchImage(const std::string& url, ErrorPtr* error)
{
    if (error)
        *error = nullptr;
    auto parsed = URL::URLWithString(url);
    std::string scheme = parsed ? lowercaseString(parsed->scheme()) : "";
    if (scheme != "http" && scheme != "https") {
        if (error)
            *error = Error::create(kURLErrorDomain, kURLErrorUnsupportedURL);
        return {};
    }
    Downloader& d = downloader();
    auto task = d.session->dataTaskWithRequest(URLRequest(*parsed));
    std::uint64_t id = task->taskIdentifier();
    {
        std::lock_guard lock(d.collector->mutex);
        d.collector->transfers[id];
    }
    task->resume();
    Collector::Transfer transfer;
    {
        std::unique_lock lock(d.collector->mutex);
        d.collector->finished.wait(lock, [&] { return d.collector->transfers[id].done; });
        transfer = std::move(d.collector->transfers[id]);
        d.collector->transfers.erase(id);
    }
    if (transfer.error) {
        if (error)
            *error = transfer.error;
        return {};
    }
    try {
        return cg::decodeImage(transfer.body);
    } catch (const cg::ImageError&) {
        return {};
    }
}

} // namespace ns
