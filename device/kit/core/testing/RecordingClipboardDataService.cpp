/*
 * Replaces the clipboard service factory with one that makes recording clients. A client turns
 * each request into a line of text and a waiting entry in state shared with the recorder. The test
 * then answers the entries from the front, through succeed or fail. Clients own the state together
 * with the recorder, while the installed factory only watches it.
 */
#include "device/kit/core/testing/RecordingClipboardDataService.h"

#include <deque>
#include <stdexcept>

namespace device_testing {

struct RecordingClipboardDataService::State {
    std::vector<std::string> calls;
    // A queue, since answers are taken from the front while new calls join at the back.
    std::deque<Pending> pending;
    int clientsMade = 0;
};

namespace {

class RecordingClient : public VoruzaClipboardDataService {
public:
    using State = RecordingClipboardDataService::State;
    explicit RecordingClient(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void cirraneAccountRegistrationWithPen(const std::shared_ptr<VoruzaDevicePen>&, const std::string& penName,
                                           Completed completed, Failure failure) override
    {
        // The empty braces fill the matched slot; succeed tells the kinds of call apart by which
        // callback is set.
        add({"register", penName, std::move(completed), {}, std::move(failure)});
    }
    void matchCirraneAccountWithPen(const std::shared_ptr<VoruzaDevicePen>&, MatchSuccess success,
                                    Failure failure) override
    {
        add({"match", {}, {}, std::move(success), std::move(failure)});
    }
    void updatePenNameWithPen(const std::shared_ptr<VoruzaDevicePen>&, const std::string& penName, Completed completed,
                              Failure failure) override
    {
        add({"updateName", penName, std::move(completed), {}, std::move(failure)});
    }
    std::shared_ptr<VoruzaClipboardDataServiceDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaClipboardDataServiceDelegate> delegate) override
    {
        delegate_ = std::move(delegate);
    }

private:
    void add(RecordingClipboardDataService::Pending pending)
    {
        // The text is built before pending is moved on the next line. A registration for "Nib"
        // reads "register Nib", while a match carries no name and stays "match".
        state_->calls.push_back(pending.call == "match" ? pending.call : pending.call + " " + pending.penName);
        state_->pending.push_back(std::move(pending));
    }
    std::shared_ptr<State> state_;
    std::weak_ptr<VoruzaClipboardDataServiceDelegate> delegate_;
};

} // namespace

RecordingClipboardDataService::RecordingClipboardDataService() : state_(std::make_shared<State>())
{
    // The factory outlives this constructor, so it holds the state weakly; a strong capture would
    // keep the state alive for as long as the factory stayed installed.
    std::weak_ptr<State> weak = state_;
    VoruzaClipboardDataService::installFactory([weak]() -> std::shared_ptr<VoruzaClipboardDataService> {
        auto state = weak.lock();
        if (!state)
            return nullptr;
        // Counted when the factory is asked, whether or not the client is ever used.
        ++state->clientsMade;
        return std::make_shared<RecordingClient>(state);
    });
}

RecordingClipboardDataService::~RecordingClipboardDataService()
{
    // Takes the factory out again. A client still held elsewhere keeps its share of the state and
    // can go on recording.
    VoruzaClipboardDataService::installFactory(nullptr);
}

std::vector<std::string> RecordingClipboardDataService::calls() const
{
    return state_->calls;
}

int RecordingClipboardDataService::clientsMade() const
{
    return state_->clientsMade;
}

std::size_t RecordingClipboardDataService::pendingCount() const
{
    return state_->pending.size();
}

void RecordingClipboardDataService::succeed(bool match)
{
    if (state_->pending.empty())
        throw std::logic_error("no clipboard service call is waiting");
    // The entry leaves the queue before its callback runs, so a callback may make another service
    // call, or answer the next one, without disturbing this one.
    Pending pending = std::move(state_->pending.front());
    state_->pending.pop_front();
    // Only a match sets matched; for the other calls the argument is ignored.
    if (pending.matched)
        pending.matched(match);
    else if (pending.completed)
        pending.completed();
}

void RecordingClipboardDataService::fail(const ns::ErrorPtr& error)
{
    if (state_->pending.empty())
        throw std::logic_error("no clipboard service call is waiting");
    Pending pending = std::move(state_->pending.front());
    state_->pending.pop_front();
    // With no failure callback the call is still used up, silently.
    if (pending.failure)
        pending.failure(error);
}

} // namespace device_testing
