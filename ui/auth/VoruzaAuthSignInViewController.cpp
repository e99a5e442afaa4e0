/*
 * Runs a sign-in or sign-up attempt from a web view whose pages are fetched by a browser page
 * loader. loadURL asks the identity client for the start address, and
 * webViewShouldStartLoadWithRequest then sorts each navigation: external links go to the system
 * browser, a redirect with the attempt's state has its code or token exchanged, and other pages
 * load. Failures end in an error view, an alert or the error block. The web view lives from
 * loadView to viewWillDisappear, so code that runs later has to expect it to be gone. The
 * navigation controller stores the options and passes them to the screen.
 */
#include "ui/auth/VoruzaAuthSignInViewController.h"

#include "model/auth/ims/VoruzaAuthBundleManager.h"
#include "model/auth/ims/VoruzaAuthIdentityManagementClient.h"
#include "model/auth/ims/VoruzaAuthURLAdditions.h"
#include "model/auth/ims/VoruzaUXAuthIdentityManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/net/URLError.h"
#include "platform/ui/system/LinkAlert.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/auth/VoruzaAuthBrowserPageLoader.h"
#include "ui/auth/VoruzaAuthRedirect.h"

#include <chrono>

namespace {

// The identity service never answered: the transport's time-out or refused connection, as sent or kept under the
// network layer's own error.
bool signInScreenServiceDidNotAnswer(const ns::ErrorPtr& error)
{
    // Looks at the error and at most one error beneath it: the step yields the underlying error
    // the first time and null the second. A null error gives false.
    for (auto e = error; e; e = e == error ? error->underlyingError() : nullptr)
        if (e->domain() == ns::kURLErrorDomain &&
            (e->code() == ns::kURLErrorTimedOut || e->code() == ns::kURLErrorCannotConnectToHost))
            return true;
    return false;
}

// The page's service could not be reached at all: no route, no such host, no connection.
bool signInScreenNetworkUnreachable(const ns::ErrorPtr& error)
{
    // Only the error itself is examined here, not an underlying one. A time-out is not in the
    // list, so it is shown as a general error unless the device reports itself offline.
    if (!error || error->domain() != ns::kURLErrorDomain)
        return false;
    switch (error->code()) {
    case ns::kURLErrorNotConnectedToInternet:
    case ns::kURLErrorCannotFindHost:
    case ns::kURLErrorDNSLookupFailed:
    case ns::kURLErrorCannotConnectToHost:
    case ns::kURLErrorNetworkConnectionLost:
        return true;
    default:
        return false;
    }
}

constexpr const char kExternalLinkPatternSetting[] = "IMSExternalLinkPattern";
constexpr const char kFixedHostsSetting[] = "IMSFixedHosts";
constexpr const char kPublicSiteSetting[] = "IMSPublicSiteURL";
constexpr const char kDefaultPublicSite[] = "https://www.voruza.com";
// A regular expression with the question mark escaped. It ends the default external-link pattern
// and is also used alone to find where the marker begins in an address.
constexpr const char kNewWindowPattern[] = "newwindow\\?new_url=";

std::string text(const std::shared_ptr<ns::Bundle>& bundle, const std::string& key)
{
    // With no bundle the key itself is shown, so callers always have some text.
    return bundle ? bundle->localizedString(key) : key;
}

std::string signInViewControllerLower(std::string value)
{
    for (auto& c : value)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return value;
}

bool isWebAddress(const std::string& address)
{
    const std::string head = signInViewControllerLower(address.substr(0, 8));
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

} // namespace

std::shared_ptr<VoruzaAuthSignInViewController> VoruzaAuthSignInViewController::create()
{
    return make<VoruzaAuthSignInViewController>();
}

VoruzaAuthSignInViewController::~VoruzaAuthSignInViewController()
{
    // Both the notification centre and the run loop were given this object's address, so its
    // entries are taken out before the object goes.
    stopObserving();
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::weak_ptr<VoruzaAuthSignInViewController> VoruzaAuthSignInViewController::weakSelf()
{
    // Requires that a shared_ptr owns the screen, so it must not be called from the constructor or
    // destructor.
    return std::static_pointer_cast<VoruzaAuthSignInViewController>(shared_from_this());
}

std::shared_ptr<VoruzaAuthIdentityManagementClient> VoruzaAuthSignInViewController::identityClient() const
{
    // The manager's own service comes first, so that the state and redirect are read from the
    // client that belongs to this sign-in. A null manager, or one of another type, falls back to
    // the shared service.
    if (auto manager = std::dynamic_pointer_cast<VoruzaUXAuthIdentityManager>(manager_))
        return manager->imsService();
    return VoruzaAuthIdentityManagementClient::sharedService();
}

std::string VoruzaAuthSignInViewController::externalLinkPattern()
{
    // A configured pattern replaces the default completely. Its match must end just before the
    // link's target, because handleExternalLinkClick takes everything after the match as that
    // target.
    const std::string setting = ns::AppConfiguration::stringForKey(kExternalLinkPatternSetting);
    if (!setting.empty())
        return setting;
    return std::string("^https://[^/?#]*voruzalogin\\.com/[^?#]*") + kNewWindowPattern;
}

std::vector<std::string> VoruzaAuthSignInViewController::fixedHosts()
{
    std::vector<std::string> hosts;
    const std::string setting = ns::AppConfiguration::stringForKey(kFixedHostsSetting);
    if (!setting.empty()) {
        std::size_t start = 0;
        // Splits at commas, skips empty pieces and does not trim spaces. In "a.com,,B.com" the
        // pieces start at 0, 6 and 7; the second is empty, so the result is a.com and b.com. The
        // last piece sets comma to the size, and start then passes the size and ends the loop.
        for (std::size_t comma; start <= setting.size(); start = comma + 1) {
            comma = setting.find(',', start);
            if (comma == std::string::npos)
                comma = setting.size();
            if (comma > start)
                hosts.push_back(signInViewControllerLower(setting.substr(start, comma - start)));
        }
        return hosts;
    }
    std::string site = ns::AppConfiguration::stringForKey(kPublicSiteSetting);
    const auto url = ns::URL::URLWithString(site.empty() ? kDefaultPublicSite : site);
    std::string host = url ? signInViewControllerLower(url->host()) : "www.voruza.com";
    if (host.rfind("www.", 0) == 0)
        host = host.substr(4);
    hosts = {host, "www." + host};
    // The placeholder host of the application's redirect setting.
    if (const auto redirect = ns::URL::URLWithString(VoruzaAuthIdentityManagementClient::redirectSetting());
        redirect && !redirect->host().empty())
        hosts.push_back(signInViewControllerLower(redirect->host()));
    return hosts;
}

// MARK: view life cycle

void VoruzaAuthSignInViewController::loadView()
{
    auto root = ui::View::create({0, 0, 540, 620});
    root->setBackgroundColor(cg::Color{1, 1, 1, 1});
    webView_ = ui::WebView::create(root->bounds());
    webView_->setDelegate(std::static_pointer_cast<VoruzaAuthSignInViewController>(shared_from_this()));
    // The provider's pages show in the system browser.
    auto weak = weakSelf();
    // The callback looks up the client and manager when it is called and not now, so a manager set
    // after loadView is still picked up. Once the screen is gone it returns empty targets.
    webView_->setPageLoader(VoruzaAuthBrowserPageLoader::create([weak] {
        auto self = weak.lock();
        return self ? VoruzaAuthBrowserPageLoader::Targets{self->identityClient(), self->manager()}
                    : VoruzaAuthBrowserPageLoader::Targets{};
    }));
    root->addSubview(webView_);
    spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner_->setColor(cg::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1});
    root->addSubview(spinner_);
    setView(root);
}

void VoruzaAuthSignInViewController::viewDidLayoutSubviews()
{
    const ui::Rect b = view()->bounds();
    // The web view is null after viewWillDisappear, and a layout pass may still come then.
    if (webView_)
        webView_->setFrame(b);
    if (spinner_)
        spinner_->setCenter({b.width() / 2, b.height() / 2});
    if (auto error = errorView_.lock())
        error->view()->setFrame(b);
}

void VoruzaAuthSignInViewController::viewDidLoad()
{
    if (shouldHideNavigationBar_) {
        if (auto nav = navigationController())
            nav->setNavigationBarHidden(true);
    } else if (!shouldHideNavigationBarCloseButton_) {
        auto weak = weakSelf();
        // Kept in a member so that setShouldHideNavigationBarCloseButton can put the same button
        // back after removing it.
        closeButton_ =
            ui::BarButtonItem::createWithTitle(text(VoruzaUXAssetBrowserImpl::frameworkBundle(), "IDS_CAPTION_CLOSE"),
                                               ui::BarButtonItemStyle::Plain, ns::Selector(this, "closeWindow", [weak] {
                                                   if (auto self = weak.lock())
                                                       self->closeWindow();
                                               }));
        navigationItem()->setLeftBarButtonItem(closeButton_);
    }
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::createWithTitle("", ui::BarButtonItemStyle::Plain, ns::Selector()));
    auto weak = weakSelf();
    // Registered with this object as the observer, so the single removeObserver call in
    // stopObserving drops it together with the reachability observers. The weak capture keeps the
    // notification centre from owning the screen.
    ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaAuthManagerTooManyAuthErrorsNotification, nullptr,
                                                        [weak](const ns::Notification&) {
                                                            if (auto self = weak.lock())
                                                                self->displayError();
                                                        });
    observing_ = true;
    // The start address and the sign-up options are read when loadURL fires 100 ms later, which
    // leaves time for the navigation controller to pass them on.
    ns::RunLoop::main().performSelector(ns::Selector(this, "loadURL",
                                                     [weak] {
                                                         if (auto self = weak.lock())
                                                             self->loadURL();
                                                     }),
                                        std::chrono::milliseconds(100));
}

void VoruzaAuthSignInViewController::viewWillAppear(bool)
{
    auto weak = weakSelf();
    auto& center = ns::NotificationCenter::defaultCenter();
    center.addObserver(this, VoruzaNetworkReachabilityOnlineNotification, nullptr, [weak](const ns::Notification&) {
        if (auto self = weak.lock())
            self->wentOnline();
    });
    center.addObserver(this, VoruzaNetworkReachabilityOfflineNotification, nullptr, [weak](const ns::Notification&) {
        if (auto self = weak.lock())
            self->wentOffline();
    });
    observing_ = true;
    // An error view left from an earlier appearance is taken down before the screen shows.
    hideErrorView();
}

void VoruzaAuthSignInViewController::viewWillDisappear(bool)
{
    // A screen that has gone turns nothing: its spinner's timer would fire for as long as the screen is kept.
    if (spinner_)
        spinner_->stopAnimating();
    // The delegate is cleared and the view released, so page events no longer reach this screen.
    // The null webView_ also tells a loadURL that is still queued to do nothing.
    if (webView_) {
        webView_->stopLoading();
        webView_->loadHTMLString("", std::nullopt);
        webView_->setDelegate({});
        webView_->removeFromSuperview();
        webView_.reset();
    }
    stopObserving();
}

void VoruzaAuthSignInViewController::stopObserving()
{
    // The flag makes repeated calls harmless: viewWillDisappear and the destructor both come here,
    // and the second finds nothing left to remove.
    if (observing_)
        ns::NotificationCenter::defaultCenter().removeObserver(this);
    observing_ = false;
}

void VoruzaAuthSignInViewController::setShouldHideNavigationBar(bool value)
{
    shouldHideNavigationBar_ = value;
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(value);
}

void VoruzaAuthSignInViewController::setShouldHideNavigationBarCloseButton(bool value)
{
    // The value is stored even while the bar is hidden, but the button is touched only when the
    // bar is visible. This is why the bar's own setting has to be applied first.
    shouldHideNavigationBarCloseButton_ = value;
    if (shouldHideNavigationBar_)
        return;
    if (value)
        navigationItem()->setLeftBarButtonItem(nullptr);
    else if (!navigationItem()->leftBarButtonItem() && closeButton_)
        navigationItem()->setLeftBarButtonItem(closeButton_);
}

// MARK: pages

void VoruzaAuthSignInViewController::loadURL()
{
    // The delayed call can arrive after viewWillDisappear has released the web view.
    if (!webView_)
        return;
    webView_->setHidden(true);
    spinner_->startAnimating();
    auto client = identityClient();
    // An absent address means that there is nothing to load, so the error view takes over and the
    // spinner stops.
    auto page = defaultToSignUp_ ? client->signUpURL() : client->signInURL();
    if (!page) {
        showError(ns::Error::create(VoruzaAuthErrorDomain, 99));
        return;
    }
    // At most one parameter is added: the first option counts only on the sign-in page, the second
    // only on the sign-up page. Changing an option later does not reload a page already requested.
    if (!defaultToSignUp_ && hideSignUpOnSignIn_)
        page = voruza::auth::URLByAppendingQueryString(*page, "dc=true");
    else if (defaultToSignUp_ && showSignInOnSignUp_)
        page = voruza::auth::URLByAppendingQueryString(*page, "el=true");
    if (page)
        webView_->loadRequest(ns::URLRequest(*page));
}

void VoruzaAuthSignInViewController::webViewDidFinishLoad(ui::WebView& webView)
{
    // Undoes what loadURL set up, now that there is a page to show.
    spinner_->stopAnimating();
    webView.setHidden(false);
}

void VoruzaAuthSignInViewController::webViewDidFailLoadWithError(ui::WebView&, const ns::ErrorPtr& error)
{
    // Once a code or token has been taken from a navigation, that navigation is cancelled. A load
    // failure reported after that says nothing about the exchange, whose result comes through the
    // success and error blocks.
    if (willSignIn_)
        return;
    // An unsupported-address error that names the failing address is treated as a browser that did
    // not start, and the person is offered the address. Without that text the error falls through
    // to the general handling below.
    if (error && error->domain() == ns::kURLErrorDomain && error->code() == ns::kURLErrorUnsupportedURL &&
        error->userInfo()) {
        const ns::Value page = error->userInfo()->objectForKey(ns::kURLErrorFailingURLStringErrorKey);
        if (page.isString()) {
            browserNotStarted(page.stringOr());
            return;
        }
    }
    // A page whose service could not be reached says that the network is needed, whatever the device's own
    // links report: a desktop keeps its route where the service does not answer.
    if (VoruzaNetworkReachability::sharedNetworkReachability()->isOnline() && !signInScreenNetworkUnreachable(error))
        showError(error);
    else
        wentOffline();
}

void VoruzaAuthSignInViewController::browserNotStarted(const std::string& address)
{
    // The spinner rests while the choice is open. If the address was copied it turns again, since
    // the person can carry on in a browser by hand; otherwise the screen closes.
    spinner_->stopAnimating();
    auto weak = weakSelf();
    (void)ui::presentLinkNotOpened(address, std::static_pointer_cast<ui::ViewController>(shared_from_this()),
                                   [weak](bool copied) {
                                       auto self = weak.lock();
                                       if (!self)
                                           return;
                                       if (copied)
                                           self->spinner_->startAnimating();
                                       else
                                           self->closeWindow();
                                   });
}

VoruzaAuthSignInViewController::ErrorBlock VoruzaAuthSignInViewController::grantErrorBlock()
{
    auto weak = weakSelf();
    // errorBlock_ is copied when the grant starts, so the failure can still be reported after the
    // screen has gone or its block has been replaced. Errors other than a missing answer go
    // straight through on the calling thread, with no alert.
    return [weak, failed = errorBlock_](const ns::ErrorPtr& error) {
        if (!signInScreenServiceDidNotAnswer(error)) {
            if (failed)
                failed(error);
            return;
        }
        // The spinner and the alert belong to the main queue, and the grant's callback may come
        // from elsewhere.
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, failed, error] {
            auto self = weak.lock();
            // With no screen to show an alert on, the error is reported at once, so the caller
            // still learns that the attempt ended.
            if (!self) {
                if (failed)
                    failed(error);
                return;
            }
            ns::logWarning("the identity service did not answer the sign-in grant");
            self->spinner_->stopAnimating();
            // The sign-in fails only once the person has read why, so the screen does not vanish unexplained.
            auto alert =
                ui::AlertController::create("Connection Timed Out", "The sign-in service did not answer. Try again.",
                                            ui::AlertControllerStyle::Alert);
            alert->addAction(
                ui::AlertAction::create("OK", ui::AlertActionStyle::Cancel, [failed, error](ui::AlertAction&) {
                    if (failed)
                        failed(error);
                }));
            self->presentViewController(alert, true);
        });
    };
}

std::optional<ns::URL> VoruzaAuthSignInViewController::redirectURL() const
{
    auto manager = std::dynamic_pointer_cast<VoruzaUXAuthIdentityManager>(manager_);
    // Uses the manager's redirect if it is an identity manager and the client's otherwise. The
    // text may fail to parse, and isAttemptRedirect then matches nothing.
    return ns::URL::URLWithString(manager ? manager->redirectURL() : identityClient()->redirectURI());
}

bool VoruzaAuthSignInViewController::isAttemptRedirect(const ns::URL& url) const
{
    const auto redirect = redirectURL();
    return redirect && voruza::auth::sameRedirectAddress(url, *redirect);
}

bool VoruzaAuthSignInViewController::webViewShouldStartLoadWithRequest(ui::WebView&, const ns::URLRequest& request,
                                                                       ui::WebViewNavigationType)
{
    // Cleared for each navigation, so that a failure is ignored only after the navigation that
    // started an exchange.
    willSignIn_ = false;
    const ns::URL& url = request.url();
    const std::string& address = url.absoluteString();

    // External links are tested before the hosts, so a link that matches both is opened outside
    // and not treated as a redirect.
    const ns::TextRange external = matchString(address, externalLinkPattern());
    if (external.location != std::string::npos) {
        handleExternalLinkClick(address, external);
        return false;
    }

    // The host is lowered because the entries of fixedHosts are in lower case and std::find
    // compares exactly.
    const std::string host = signInViewControllerLower(url.host());
    const auto hosts = fixedHosts();
    const bool fixedHost = std::find(hosts.begin(), hosts.end(), host) != hosts.end();
    const bool redirect = isAttemptRedirect(url);
    // Navigations to these addresses are cancelled in every case; they are read for their
    // parameters or sent to the browser, but not shown here.
    if (redirect || fixedHost) {
        const auto fields = voruza::auth::queries(url);
        auto field = [&](const char* key) -> std::optional<std::string> {
            // An absent query, an absent key and a value that is not a string all read as not
            // given, so the comparisons below need no further checks.
            if (!fields || !fields->objectForKey(key).isString())
                return std::nullopt;
            return fields->objectForKey(key).stringOr();
        };
        // A code or token is exchanged only at the attempt's own redirect, carrying the attempt's state.
        const auto state = identityClient()->clientState();
        const auto givenState = field("state");
        // The test for an empty state is needed because constantTimeEquals calls two empty texts
        // equal. The redirect's address counts too: a code that arrives at one of the fixed hosts
        // is refused, even with the right state.
        const bool attempt =
            redirect && state && !state->empty() && givenState && voruza::auth::constantTimeEquals(*givenState, *state);
        const auto code = field("code");
        const auto deviceToken = field("device_token");
        if ((code || deviceToken) && !attempt) {
            ns::logWarning("sign-in redirect refused: not this attempt's address or state");
        } else if (code) {
            // Set before the exchange begins, because the cancelled navigation may be reported as
            // a failed load. If both a code and a device token are given, the code is used.
            willSignIn_ = true;
            identityClient()->signInWithAuthCode(*code, successBlock_, grantErrorBlock());
        } else if (deviceToken) {
            willSignIn_ = true;
            identityClient()->signInWithDeviceToken(*deviceToken, successBlock_, grantErrorBlock());
        } else if (field("error") == "access_denied" && field("error_reason") == "user_denied") {
            closeWindow();
        } else {
            const std::string path = url.path();
            // The part may stand anywhere in the path, so /en/privacy qualifies. The break keeps a
            // path with two of the parts from being opened twice.
            for (const char* part : {"/privacy", "/misc", "/special", "/products", "/go/"})
                if (path.find(part) != std::string::npos) {
                    openInBrowser(address);
                    break;
                }
        }
        return false;
    }
    // unhandledScheme returns true when it has dealt with the request itself, and the web view
    // must then not load it.
    return !unhandledScheme(request);
}

bool VoruzaAuthSignInViewController::unhandledScheme(const ns::URLRequest& request)
{
    // Mail links are handed to the system, since the web view has no page to show for them.
    if (signInViewControllerLower(request.url().scheme()) != "mailto")
        return false;
    (void)ui::openURLOrOfferToCopy(request.url().absoluteString()); // or offered to copy
    return true;
}

void VoruzaAuthSignInViewController::openInBrowser(const std::string& address)
{
    // Only web pages go to the browser: a decoded "javascript:" or "file:" target goes nowhere.
    if (!isWebAddress(address)) {
        ns::logWarning("a link target that is not a web address was dropped");
        return;
    }
    (void)ui::openURLOrOfferToCopy(address); // or offered to copy
}

void VoruzaAuthSignInViewController::handleExternalLinkClick(const std::string& address,
                                                             const ns::TextRange& targetURLRange)
{
    // The target is whatever follows the match. std::min keeps the start within the text, as
    // substr throws when the start lies past the end.
    std::string target = address.substr(std::min(address.size(), targetURLRange.location + targetURLRange.length));
    // Plus signs become spaces before the percent decoding. In the other order an encoded plus
    // would be lost: a+b%2Bc has to become "a b+c".
    for (auto& c : target)
        if (c == '+')
            c = ' ';
    // Text that cannot be decoded is used undecoded.
    target = ns::percentDecode(target).value_or(target);
    // A decoded target of another scheme ("javascript:", "file:") goes nowhere, not even resolved.
    const ns::TextRange scheme = matchString(target, "^[A-Za-z][A-Za-z0-9+.-]*:");
    // The pattern is anchored, so a match can only be at 0. A relative target has no scheme and
    // passes on to be resolved below.
    if (scheme.location == 0 && !isWebAddress(target)) {
        ns::logWarning("a link target that is not a web address was dropped");
        return;
    }
    const ns::TextRange http = matchString(target, "http");
    // A target that does not begin with http is relative, so the address up to the marker is put
    // in front of it. If the address ends in /a/newwindow?new_url=help%2Fterms, the target
    // help/terms is opened under /a/ as /a/help/terms.
    if (http.location != 0) {
        const ns::TextRange marker = matchString(address, kNewWindowPattern);
        if (marker.location != std::string::npos)
            target = address.substr(0, marker.location) + target;
    }
    openInBrowser(target);
}

ns::TextRange VoruzaAuthSignInViewController::matchString(const std::string& text, const std::string& pattern,
                                                          unsigned options)
{
    auto expression = ns::RegularExpression::create(pattern, options);
    // An invalid pattern and a text without a match give the same answer, position npos with
    // length 0. Callers must therefore test the location before using the range.
    const auto match = expression ? expression->firstMatchInString(text) : std::nullopt;
    if (!match)
        return {std::string::npos, 0};
    return match->range();
}

// MARK: closing and errors

void VoruzaAuthSignInViewController::closeWindow()
{
    // The local copy stays valid while it runs, even if the callback replaces dismissBlock_ or
    // releases the screen.
    if (auto dismiss = dismissBlock_)
        dismiss(ns::Error::create(VoruzaAuthErrorDomain, 1));
    else
        dismissViewControllerAnimated(true, nullptr);
}

void VoruzaAuthSignInViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    // This screen goes without animation; the hosting controller gets the animation flag and the
    // completion.
    ui::ViewController::dismissViewControllerAnimated(false);
    if (hosting_)
        hosting_->dismissViewControllerAnimated(animated, std::move(completion));
}

void VoruzaAuthSignInViewController::showErrorViewWithMessage(const std::string& message, bool hideButton)
{
    // A view that is already showing is reused and only its message changes, so hideButton has an
    // effect only when the view is created.
    auto error = errorView_.lock();
    if (!error) {
        error = std::dynamic_pointer_cast<VoruzaCommonErrorViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(VoruzaCommonErrorViewControllerIdentifier));
        if (!error)
            return;
        // The handlers hold the screen weakly, because the screen holds the error view and a
        // strong capture would form a cycle.
        if (!hideButton) {
            auto weak = weakSelf();
            error->setCloseButtonHandler([weak] {
                if (auto self = weak.lock())
                    self->closeWindow();
            });
            error->setRetryButtonHandler([weak] {
                if (auto self = weak.lock())
                    self->retryAuth();
            });
        }
        error->view()->setFrame(view()->bounds());
        view()->addSubview(error->view());
        addChildViewController(error);
        errorView_ = error;
        errorViewHeld_ = error;
    }
    error->setMessage(message);
}

void VoruzaAuthSignInViewController::hideErrorView()
{
    auto error = errorView_.lock();
    // Callers need not know whether an error is showing; with none this does nothing.
    if (!error)
        return;
    // The parent is told first, then the view leaves the hierarchy, and the child is detached
    // last. Both references are cleared after that, so the next error builds a new view.
    error->willMoveToParentViewController(nullptr);
    error->stopSpinner();
    error->view()->removeFromSuperview();
    error->removeFromParentViewController();
    errorView_.reset();
    errorViewHeld_.reset();
}

void VoruzaAuthSignInViewController::displayError()
{
    // The one message with close and retry handlers, since another attempt is possible here.
    showErrorViewWithMessage(text(VoruzaAuthBundleManager::getFrameworkBundle(), "IDS_TOO_MANY_AUTH_FAILURES"), false);
}

void VoruzaAuthSignInViewController::showError(const ns::ErrorPtr&)
{
    // The error's details are not shown; the person gets the general text, without button
    // handlers.
    spinner_->stopAnimating();
    showErrorViewWithMessage(text(VoruzaAuthBundleManager::getFrameworkBundle(), "IDS_UNKNOWN_ERROR"), true);
}

void VoruzaAuthSignInViewController::wentOnline()
{
    // Coming back online closes the screen through closeWindow, so the dismiss block is told,
    // instead of resuming the old page.
    hideErrorView();
    closeWindow();
}

void VoruzaAuthSignInViewController::wentOffline()
{
    showErrorViewWithMessage(text(VoruzaUXCommon::frameworkBundle(), "IDS_CAPTION_NO_INTERNET_CONNECTION"), true);
    // Nothing is loading while the message stands, so the spinner stops as well.
    spinner_->stopAnimating();
}

void VoruzaAuthSignInViewController::retryAuth()
{
    hideErrorView();
    // The call blocks its caller until the silent sign-in ends.
    ns::dispatch::async(ns::dispatch::globalQueue(), [] {
        if (!VoruzaUXAuthManager::sharedManager()->reauthenticate())
            ns::logDebug("the retried sign-in did not succeed");
    });
}

// MARK: the shell

std::shared_ptr<VoruzaAuthSignInNavigationController>
VoruzaAuthSignInNavigationController::createWithRootViewController(const std::shared_ptr<ui::ViewController>& root)
{
    auto nav = make<VoruzaAuthSignInNavigationController>();
    nav->setViewControllers({root}, false);
    return nav;
}

void VoruzaAuthSignInNavigationController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    // An empty stack gives null, and the cast then leaves signIn_ empty and the hand-over below is
    // skipped.
    auto first = viewControllers().empty() ? nullptr : viewControllers().front();
    signIn_ = std::dynamic_pointer_cast<VoruzaAuthSignInViewController>(first);
    if (auto screen = signIn_.lock()) {
        root_ = screen;
        screen->setDefaultToSignUp(defaultToSignUp_);
        screen->setSuccessBlock(successBlock_);
        screen->setErrorBlock(errorBlock_);
        screen->setDismissBlock(dismissBlock_);
    }
    VoruzaCommonToolBarViewController::loadVoruzaFonts();
    const cg::Font title = cg::Font::fontWithName("VoruzaClean-Light", 18).value_or(cg::Font::systemFont(18));
    cg::TextAttributes attributes;
    attributes.font = title;
    auto bar = ui::NavigationBar::appearanceWhenContainedIn<VoruzaAuthSignInNavigationController>();
    bar.setTitleTextAttributes(attributes);
    // Each image is applied only if it is found, so a missing one leaves that part of the bar as
    // it was.
    if (auto image = VoruzaUXCommon::imageNamed("navbar-shadow"))
        bar.setShadowImage(*image);
    if (auto image = VoruzaUXCommon::imageNamed("navbar-background"))
        bar.setBackgroundImage(*image, ui::BarMetrics::Default);
    bar.setTintColor(cg::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1});
    if (auto image = VoruzaUXCommon::imageNamed("navbar-back-arrow")) {
        bar.setBackIndicatorImage(*image);
        bar.setBackIndicatorTransitionMaskImage(*image);
    }
    ui::BarButtonItem::appearanceWhenContainedIn<VoruzaAuthSignInNavigationController>().setTitleTextAttributes(
        attributes, ui::ControlStateNormal);
}

void VoruzaAuthSignInNavigationController::viewWillAppear(bool animated)
{
    ui::NavigationController::viewWillAppear(animated);
    if (!root_)
        return;
    // A null manager is not passed on here, so it cannot overwrite one that was set on the screen
    // directly.
    if (manager_)
        root_->setManager(manager_);
    root_->setDefaultToSignUp(defaultToSignUp_);
    root_->setHideSignUpOnSignIn(hideSignUpOnSignIn_);
    root_->setShowSignInOnSignUp(showSignInOnSignUp_);
    // The bar's visibility goes first, because the close-button setter reads it and leaves the
    // button alone while the bar is hidden.
    root_->setShouldHideNavigationBar(shouldHideNavigationBar_);
    root_->setShouldHideNavigationBarCloseButton(shouldHideNavigationBarCloseButton_);
}

void VoruzaAuthSignInNavigationController::setManager(std::shared_ptr<VoruzaUXAuthManager> manager)
{
    // This setter and those below store the value and forward it if the screen is known. Before
    // viewDidLoad root_ is null, and viewWillAppear delivers the stored values later.
    manager_ = std::move(manager);
    if (root_)
        root_->setManager(manager_);
}

void VoruzaAuthSignInNavigationController::setDefaultToSignUp(bool value)
{
    defaultToSignUp_ = value;
    if (root_)
        root_->setDefaultToSignUp(value);
}

void VoruzaAuthSignInNavigationController::setHideSignUpOnSignIn(bool value)
{
    // The screen reads this when it builds the start address, so it has to be set before loadURL
    // runs.
    hideSignUpOnSignIn_ = value;
    if (root_)
        root_->setHideSignUpOnSignIn(value);
}

void VoruzaAuthSignInNavigationController::setShowSignInOnSignUp(bool value)
{
    showSignInOnSignUp_ = value;
    if (root_)
        root_->setShowSignInOnSignUp(value);
}

void VoruzaAuthSignInNavigationController::setShouldHideNavigationBar(bool value)
{
    // On the screen this also shows or hides the bar at once if it sits in a navigation
    // controller.
    shouldHideNavigationBar_ = value;
    if (root_)
        root_->setShouldHideNavigationBar(value);
}

void VoruzaAuthSignInNavigationController::setShouldHideNavigationBarCloseButton(bool value)
{
    shouldHideNavigationBarCloseButton_ = value;
    if (root_)
        root_->setShouldHideNavigationBarCloseButton(value);
}

void VoruzaAuthSignInNavigationController::setHostingViewController(std::shared_ptr<ui::ViewController> controller)
{
    hosting_ = std::move(controller);
    if (root_)
        root_->setHostingViewController(hosting_);
}

void VoruzaAuthSignInNavigationController::dismissViewControllerAnimated(bool, std::function<void()> completion)
{
    // A given completion runs in place of the base dismissal; only a call without one dismisses
    // this controller, and never with animation.
    if (completion) {
        completion();
        return;
    }
    ui::NavigationController::dismissViewControllerAnimated(false);
}

unsigned long VoruzaAuthSignInNavigationController::supportedInterfaceOrientations() const
{
    // Tablets may turn freely; other devices are kept to the two upright orientations.
    if (ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad)
        return ui::InterfaceOrientationMaskAll;
    return ui::InterfaceOrientationMaskPortrait | ui::InterfaceOrientationMaskPortraitUpsideDown;
}
