/*
 * Gets a sign-in result back from an outside browser through a local HTTP listener. loadRequest
 * ends whatever was running and probes the service's root; an answer leads to startAttempt, which
 * opens the listener, gives the identity client the state, verifier and redirect, arms the
 * time-out and opens the page. The listener's handler checks each hit and posts an accepted one to
 * the main run loop, where it becomes a navigation of the view. Redirect, time-out, stop and a new
 * load all go through endAttempt. Callbacks hold the loader weakly, and the mutex covers only
 * state_ and redirect_.
 */
#include "ui/auth/VoruzaAuthBrowserPageLoader.h"

#include "model/auth/ims/VoruzaAuthIdentityManagementClient.h"
#include "model/auth/ims/VoruzaUXAuthIdentityManager.h"
#include "model/network/base/Base64Encoding.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/LoopbackListener.h"
#include "platform/net/URLError.h"
#include "platform/security/Digest.h"
#include "platform/ui/kernel/Application.h"
#include "ui/auth/VoruzaAuthRedirect.h"

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The row length fits the longest name: "code_challenge_method" is 21 characters plus the
// terminating null. A longer name needs a larger bound.
constexpr const char kReplacedFields[][22] = {"redirect_uri", "state", "code_challenge", "code_challenge_method"};

bool replaced(std::string_view field)
{
    // The whole name before '=' is compared, so "state=abc" and a bare "state" match, while
    // "state_hint=1" does not. Without '=', find gives npos and substr keeps the entire field.
    const auto name = field.substr(0, field.find('='));
    for (const char* key : kReplacedFields)
        if (name == key)
            return true;
    return false;
}

// The page's service itself: its scheme, host and port, path "/". None for an address without a web host.
std::optional<ns::URL> serviceRoot(const ns::URL& page)
{
    if ((page.scheme() != "http" && page.scheme() != "https") || page.host().empty())
        return std::nullopt;
    const std::string& name = page.host();
    const std::string host = name.front() != '[' && name.find(':') != std::string::npos ? "[" + name + "]" : name;
    return ns::URL::URLWithString(page.scheme() + "://" + host +
                                  (page.port() ? ":" + std::to_string(*page.port()) : std::string()) + "/");
}

} // namespace

std::shared_ptr<VoruzaAuthBrowserPageLoader> VoruzaAuthBrowserPageLoader::create(std::function<Targets()> targets)
{
    // The constructor is private, so make_shared cannot reach it. The object must be owned by a
    // shared_ptr because loadRequest and startAttempt call shared_from_this().
    auto loader = std::shared_ptr<VoruzaAuthBrowserPageLoader>(new VoruzaAuthBrowserPageLoader());
    loader->targets_ = std::move(targets);
    return loader;
}

VoruzaAuthBrowserPageLoader::~VoruzaAuthBrowserPageLoader()
{
    // The timers are registered under this raw address, so they are withdrawn before the address
    // can belong to another object.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    if (listener_)
        listener_->close();
}

std::string VoruzaAuthBrowserPageLoader::completionPage()
{
    // Fixed text: nothing from the redirect's query is put into the page.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Pelloc</title></head><body>"
           "<p>You are signed in. You can close this window and go back to Pelloc.</p></body></html>";
}

std::string VoruzaAuthBrowserPageLoader::attemptAddress(const std::string& address, const std::string& redirect,
                                                        const std::string& state, const std::string& challenge)
{
    const auto question = address.find('?');
    std::string out = address.substr(0, question);
    std::vector<std::string> fields;
    if (question != std::string::npos) {
        const std::string query = address.substr(question + 1);
        std::size_t start = 0;
        // The bound is inclusive so that the last field, which has no '&' after it, is handled
        // like the others. For "a&" the second round starts at 2, finds an empty field, drops it
        // and moves start to 3, which ends the loop.
        while (start <= query.size()) {
            std::size_t amp = query.find('&', start);
            if (amp == std::string::npos)
                amp = query.size();
            const std::string field = query.substr(start, amp - start);
            if (!field.empty() && !replaced(field))
                fields.push_back(field);
            start = amp + 1;
        }
    }
    // The redirect holds ':' and '/', so it is encoded as a query value. The challenge is appended
    // as it is, so callers must pass text that already suits a query.
    fields.push_back("redirect_uri=" + VoruzaAuthIdentityManagementClient::encodedString(redirect));
    fields.push_back("state=" + VoruzaAuthIdentityManagementClient::encodedString(state));
    fields.push_back("code_challenge=" + challenge);
    fields.push_back("code_challenge_method=S256");
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i == 0 ? "?" : "&") + fields[i];
    return out;
}

void VoruzaAuthBrowserPageLoader::loadRequest(ui::WebView& view, const ns::URLRequest& request)
{
    // A new load replaces the previous one: its probe, timers and listener are gone before view_
    // points to the new view.
    endAttempt();
    view_ = std::static_pointer_cast<ui::WebView>(view.shared_from_this());
    const auto root = serviceRoot(request.url());
    // An address without a web host has no root to ask, so the attempt starts without a probe.
    if (!root) {
        startAttempt(view, request);
        return;
    }
    ns::URLRequest ask(*root);
    auto probe = ns::HTTPRequestOperation::create(ask);
    std::weak_ptr<VoruzaAuthBrowserPageLoader> weak = shared_from_this();
    auto answered = [weak, request](const std::shared_ptr<ns::HTTPRequestOperation>& operation,
                                    const ns::ErrorPtr& error) {
        auto self = weak.lock();
        // Only the current probe may go on. A completion from a cancelled or replaced probe finds
        // probe_ empty or different and is ignored, so it can neither start an attempt nor fail
        // the load.
        if (!self || self->probe_ != operation)
            return;
        self->probe_.reset();
        ns::RunLoop::main().cancelPreviousPerformRequests(self.get(), "probeTimedOut");
        auto view = self->view_.lock();
        if (!view)
            return;
        // An answer of any status is the service's: only the transport's own failures end the load.
        if (error && error->domain() == ns::kURLErrorDomain) {
            ns::logWarning("the sign-in service could not be reached: " + error->localizedDescription());
            view->pageDidFailLoad(error);
            return;
        }
        self->startAttempt(*view, request);
    };
    // Success and failure share one handler; success passes a null error, which goes straight on
    // to startAttempt.
    probe->setCompletionBlockWithSuccess([answered](const std::shared_ptr<ns::HTTPRequestOperation>& operation,
                                                    const ns::Value&) { answered(operation, nullptr); },
                                         answered);
    // probe_ is set before start(), so a completion finds its own operation there however early it
    // comes.
    probe_ = probe;
    probe->start();
    // The loader's own bound, on the run loop's clock: a service that takes the connection and never answers.
    ns::RunLoop::main().performSelector(
        ns::Selector(this, "probeTimedOut",
                     [weak] {
                         auto self = weak.lock();
                         if (!self || !self->probe_)
                             return;
                         // probe_ is emptied before cancel(), so a completion caused by the
                         // cancelling fails the identity check in the handler and the view hears
                         // of one failure, the time-out below.
                         std::exchange(self->probe_, nullptr)->cancel();
                         ns::logWarning("the sign-in service did not answer");
                         if (auto view = self->view_.lock())
                             view->pageDidFailLoad(ns::Error::create(ns::kURLErrorDomain, ns::kURLErrorTimedOut));
                     }),
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kProbeSeconds)),
        ns::RunLoopMode::Common);
}

void VoruzaAuthBrowserPageLoader::startAttempt(ui::WebView& view, const ns::URLRequest& request)
{
    // The state travels in the address and must come back with the redirect. The verifier goes
    // only to the identity client; the browser sees just its SHA-256 digest in encoded form, which
    // is what S256 declares.
    const std::string state = voruza::auth::freshAttemptValue();
    const std::string verifier = voruza::auth::freshAttemptValue();
    const auto digest = sec::sha256(verifier);
    const std::string challenge = ModifiedBase64FilenameEncoding::encode(ns::Data(digest.data(), digest.size()));

    std::weak_ptr<VoruzaAuthBrowserPageLoader> weak = shared_from_this();
    // Numbers the attempt so that work queued for the main run loop can tell whether a newer one
    // has begun.
    const unsigned long attempt = ++attempt_;
    auto listener = ns::LoopbackListener::open([weak, attempt](const ns::LoopbackListener::Request& hit) {
        ns::LoopbackListener::Answer answer;
        auto self = weak.lock();
        if (!self)
            return answer;
        std::string state;
        std::string redirect;
        {
            // This handler runs on the listener's thread, so it copies both strings under the lock
            // and works on the copies.
            std::lock_guard lock(self->mutex_);
            state = self->state_;
            redirect = self->redirect_;
        }
        switch (voruza::auth::checkRedirectTarget(hit.target, kCompletePath, state)) {
        case voruza::auth::RedirectVerdict::OtherPath:
            answer.status = 404;
            answer.body = "Not found";
            return answer;
        case voruza::auth::RedirectVerdict::WrongState:
            answer.status = 400;
            answer.body = "This sign-in link does not belong to the sign-in Pelloc is waiting for.";
            return answer;
        case voruza::auth::RedirectVerdict::Accepted:
            break;
        }
        const auto question = hit.target.find('?');
        const std::string address = redirect + hit.target.substr(question);
        // view_, listener_ and attempt_ have no lock, so the rest is left to the main run loop
        // while the browser gets its answer from here.
        ns::RunLoop::main().performBlock(
            [weak, attempt, address] {
                auto self = weak.lock();
                // A block queued by attempt 1 that runs after attempt 2 has begun sees 2 in
                // attempt_ and leaves the new attempt alone.
                if (!self || self->attempt_ != attempt)
                    return;
                auto view = self->view_.lock();
                // Ends the attempt before navigating, which stops its time-out. A load begun from
                // within the navigation would otherwise be torn down by this call.
                self->endAttempt();
                if (auto url = ns::URL::URLWithString(address); url && view)
                    view->pageStartsNavigation(ns::URLRequest(*url), ui::WebViewNavigationType::Other);
            },
            ns::RunLoopMode::Common);
        answer.status = 200;
        answer.body = completionPage();
        answer.contentType = "text/html; charset=utf-8";
        answer.ending = ns::LoopbackListener::Ending::Close;
        return answer;
    });
    // Nothing has been handed to the client and no timer is armed yet, so failing the load is all
    // there is to do.
    if (!listener) {
        view.pageDidFailLoad(ns::Error::create(ns::kURLErrorDomain, ns::kURLErrorCannotConnectToHost));
        return;
    }
    // The port is known only once the listener is open, so the redirect, and the page address that
    // contains it, are built after that.
    const std::string redirect = "http://127.0.0.1:" + std::to_string(listener->port()) + std::string(kCompletePath);
    {
        std::lock_guard lock(mutex_);
        state_ = state;
        redirect_ = redirect;
    }
    listener_ = std::move(listener);
    // Targets are asked for at each attempt, so a changed client or manager is picked up. Without
    // a client the shared service takes the values.
    const Targets targets = targets_ ? targets_() : Targets{};
    auto client = targets.client ? targets.client : VoruzaAuthIdentityManagementClient::sharedService();
    // The client has all three values before the browser opens, so they are in place whenever the
    // redirect arrives.
    client->setClientState(state);
    client->setCodeVerifier(verifier);
    client->setSignInRedirectURI(redirect);
    // The cast gives null for a missing manager or one of another type, and the redirect then goes
    // to the client alone.
    if (auto manager = std::dynamic_pointer_cast<VoruzaUXAuthIdentityManager>(targets.manager))
        manager->setRedirectURL(redirect);

    // Armed before the browser is opened, so the listener has an end even when openURL fails and
    // the attempt is left open.
    ns::RunLoop::main().performSelector(
        ns::Selector(this, "attemptTimedOut",
                     [weak] {
                         if (auto self = weak.lock())
                             self->timedOut();
                     }),
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kAttemptSeconds)),
        ns::RunLoopMode::Common);
    const std::string page = attemptAddress(request.url().absoluteString(), redirect, state, challenge);
    if (!ui::Application::sharedApplication()->openURL(page)) {
        // No browser could be started: the attempt stays open for one the person starts with this address,
        // until its time-out.
        view.pageDidFailLoad(
            ns::Error::create(ns::kURLErrorDomain, ns::kURLErrorUnsupportedURL,
                              ns::Dictionary::create({{ns::kURLErrorFailingURLStringErrorKey, ns::Value(page)}})));
    }
}

void VoruzaAuthBrowserPageLoader::timedOut()
{
    auto view = view_.lock();
    // The attempt is ended before the failure is reported, so a new load started from
    // pageDidFailLoad is not cancelled by it.
    endAttempt();
    if (view)
        view->pageDidFailLoad(ns::Error::create(ns::kURLErrorDomain, ns::kURLErrorTimedOut));
}

// Can be called at any time and repeatedly, since each part is skipped or harmless when there is
// nothing to end. view_ is kept, and redirect_ stays until the next attempt overwrites it.
void VoruzaAuthBrowserPageLoader::endAttempt()
{
    // Emptying probe_ before cancel() makes the probe's handler ignore a completion that the
    // cancelling brings about.
    if (auto probe = std::exchange(probe_, nullptr))
        probe->cancel();
    // No selector name is given, so both the probe's and the attempt's time-outs are withdrawn.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    if (listener_) {
        listener_->close();
        listener_.reset();
    }
    // The lock is taken after close(), so a handler that is still reading state_ is not held up by
    // this thread while the listener closes.
    std::lock_guard lock(mutex_);
    state_.clear();
}

void VoruzaAuthBrowserPageLoader::loadHTMLString(ui::WebView&, const std::string&, const std::optional<ns::URL>&)
{
    // The browser shows the pages; a text of our own (the empty page on leaving) only ends the attempt.
    endAttempt();
}

void VoruzaAuthBrowserPageLoader::stopLoading(ui::WebView&)
{
    // The view gets no failure here: a stop is not reported as a failed load.
    endAttempt();
}

std::optional<int> VoruzaAuthBrowserPageLoader::listeningPort() const
{
    // Empty while the probe is still running, after the attempt has ended, and when the listener
    // has closed but is still held.
    if (!listener_ || listener_->isClosed())
        return std::nullopt;
    return listener_->port();
}
