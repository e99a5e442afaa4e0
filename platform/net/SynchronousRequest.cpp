/*
 * Makes blocking calls out of an asynchronous session. The caller notes its body cap under the
 * task's identifier, resumes the task and sleeps on a condition variable, while the delegate
 * callbacks gather the body and mark the transfer done. One session and one collector serve every
 * call; the collector's mutex guards the map of transfers, and each waiter takes out its own
 * entry.
 */
#include "platform/net/SynchronousRequest.h"

#include "platform/foundation/runloop/BlockingWait.h"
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
        // 0: no cap.
        std::size_t maxBody = 0;
        bool tooLong = false;
    };

    void URLSessionDidReceiveData(URLSession&, URLSessionTask& task, const Data& data) override
    {
        {
            std::lock_guard lock(mutex);
            auto& transfer = transfers[task.taskIdentifier()];
            // Data that still arrives after the cap was passed is dropped.
            if (transfer.tooLong)
                return;
            // The cap itself is allowed: with a cap of 10 and 6 bytes held, 4 more are kept, while
            // 5 more stop the transfer.
            if (transfer.maxBody == 0 || transfer.body.size() + data.length() <= transfer.maxBody) {
                transfer.body.insert(transfer.body.end(), data.bytes(), data.bytes() + data.length());
                return;
            }
            // Set before the cancel, so that the completion it causes is reported as a body too
            // long and not as a cancellation.
            transfer.tooLong = true;
            transfer.body.clear();
        }
        // Outside the lock: the cancel reports its completion through this delegate.
        task.cancel();
    }

    void URLSessionDidCompleteWithError(URLSession&, URLSessionTask& task, const ErrorPtr& error) override
    {
        std::lock_guard lock(mutex);
        auto& transfer = transfers[task.taskIdentifier()];
        transfer.error =
            transfer.tooLong
                ? Error::create(kURLErrorDomain, kURLErrorDataLengthExceedsMaximum,
                                Dictionary::create({{kURLErrorFailingURLStringErrorKey,
                                                     Value(task.originalRequest().url().absoluteString())}}))
                : error;
        transfer.done = true;
        // All waiters share this condition variable, so all are woken and each checks its own
        // transfer.
        finished.notify_all();
    }

    std::mutex mutex; // guards transfers
    std::condition_variable finished;
    std::map<std::uint64_t, Transfer> transfers;
};

struct Sender {
    std::shared_ptr<Collector> collector = std::make_shared<Collector>();
    std::shared_ptr<URLSession> session =
        URLSession::sessionWithConfiguration(URLSessionConfiguration::defaultSessionConfiguration(), collector);
};

Sender& sender()
{
    // Lives for the process: transfers may still be reporting while it exits.
    static Sender* instance = new Sender();
    return *instance;
}

} // namespace

SynchronousResponse sendSynchronousRequest(const URLRequest& request)
{
    return sendSynchronousRequest(request, 0);
}

SynchronousResponse sendSynchronousRequest(const URLRequest& request, std::size_t maxBodyBytes)
{
    Sender& s = sender();
    auto task = s.session->dataTaskWithRequest(request);
    std::uint64_t id = task->taskIdentifier();
    {
        // The cap must be in place before resume: data arriving earlier would find maxBody 0,
        // which means no cap.
        std::lock_guard lock(s.collector->mutex);
        s.collector->transfers[id].maxBody = maxBodyBytes;
    }
    task->resume();
    Collector::Transfer transfer;
    {
        std::unique_lock lock(s.collector->mutex);
        dispatch::BlockingWait blocked(&lock);
        // The predicate also covers a transfer that completed before the wait began, and wake-ups
        // meant for other callers.
        s.collector->finished.wait(lock, [&] { return s.collector->transfers[id].done; });
        // Moved out and erased under the lock, so finished transfers do not pile up in the shared
        // map.
        transfer = std::move(s.collector->transfers[id]);
        s.collector->transfers.erase(id);
    }
    SynchronousResponse answer;
    answer.error = transfer.error;
    // On failure the response stays unset and the body empty, even if some data had arrived.
    if (!transfer.error) {
        answer.response = task->response();
        answer.body = Data(std::move(transfer.body));
    }
    return answer;
}

} // namespace ns
