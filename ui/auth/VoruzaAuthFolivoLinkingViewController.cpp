/*
 * Shows the remote account-linking page in an iframe inside an HTML page built here, and turns
 * what that page reports into native callbacks. loadView builds the web view and spinner,
 * viewDidLoad schedules loadURL, and loadURL writes the page through localPage. The page's script
 * reports ready and close by navigating to a custom scheme, which
 * webViewShouldStartLoadWithRequest catches and cancels. The navigation controller at the end
 * holds the address, callbacks and host until its view loads and then hands them to the screen, so
 * the address and callbacks must be set before that.
 */
#include "ui/auth/VoruzaAuthFolivoLinkingViewController.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <chrono>
#include <cmath>
#include <string>
#include <string_view>

namespace {

// Has to stay in lower case and equal to the scheme spelled out in the page script below, because
// the request's scheme is lowered before the comparison.
constexpr const char kScheme[] = "voruza-auth-protocol";

// The page's text before the frame's width, between width and height, between height and address, and after.
constexpr const char kPageHead[] =
    "<!DOCTYPE html><html><head><meta http-equiv=\"Content-type\" content=\"text/html; charset=utf-8\"><title>Link "
    "Your Accounts</title><style type=\"text/css\" media=\"screen\">body{margin:0;}</style></head><body><iframe "
    "id=\"linkingFrame\" style=\"display:none;border:0;\" width=\"";
constexpr const char kPageHeight[] = "\" height=\"";
constexpr const char kPageSource[] = "\" src=\"";
// The handler takes messages only from the linking page's own origin, and follows only web addresses.
constexpr const char kPageScriptOpen[] =
    "\"></iframe><script type=\"text/javascript\">var d=document.getElementById('linkingFrame');function "
    "handleMessage(c){if(c.origin!==";
// Messages are JSON text with a type. 'ready' and 'openBrowser' reveal the frame, 'close' hides
// it, and each then sets window.location, which reaches the web view delegate as a navigation
// request. An openBrowser address that does not begin with http: or https: is ignored. A new
// message type needs a case here, and a host test in the delegate if it reports through the custom
// scheme.
constexpr const char kPageScriptClose[] =
    ")return;var a=JSON.parse(c.data);var b='voruza-auth-protocol://';switch(a.type){case'openBrowser':if(!/^https?:/i"
    ".test(a.url))break;d.style.display='block';window.location=a.url;break;case'ready':d.style.display='block';"
    "window.location=b+'ready';break;case'close':d.style.display='none';window.location=b+'close';break;}}window."
    "addEventListener('message',handleMessage,false);</script></body></html>";

std::string lower(std::string value)
{
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    for (auto& c : value)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return value;
}

// A JavaScript string literal of the origin, safe inside a script element.
std::string scriptString(const std::string& text)
{
    // Letters, digits and : / . - pass through; other bytes become \x and two hex digits, high
    // half first. An underscore is 0x5f, so digits[5] and digits[15] give \x5f. A quote or an
    // angle bracket therefore cannot end the string or the script element.
    std::string out = "'";
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == ':' || c == '/' || c == '.' || c == '-')
            out += char(c);
        else {
            const char* digits = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out + "'";
}

} // namespace

std::shared_ptr<VoruzaAuthFolivoLinkingViewController> VoruzaAuthFolivoLinkingViewController::create()
{
    return make<VoruzaAuthFolivoLinkingViewController>();
}

VoruzaAuthFolivoLinkingViewController::~VoruzaAuthFolivoLinkingViewController()
{
    // The delayed loadURL was queued with this object as its selector target, so it is cancelled
    // under the same pointer.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::string VoruzaAuthFolivoLinkingViewController::attributeEscaped(const std::string& text)
{
    // One pass over the input, so the & of a reference just written is not escaped again: a&b
    // becomes a&amp;b. Bytes other than the five listed, UTF-8 sequences included, are copied as
    // they are.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<std::string> VoruzaAuthFolivoLinkingViewController::localPage(double width, double height,
                                                                            const std::optional<ns::URL>& address)
{
    // The host is required as well as the scheme, since the origin below is built from it.
    if (!address || lower(address->scheme()) != "https" || address->host().empty())
        return std::nullopt;
    // Browsers report an origin as scheme, lower-case host and port, without a path. For host
    // Link.Example, port 8443 and path /start the value ends in link.example:8443. Leaving the
    // host in its given case would make the script's exact comparison drop the page's messages.
    const std::string origin = "https://" + lower(address->host()) +
                               (address->port() ? ":" + std::to_string(*address->port()) : std::string());
    return pageForAddress(width, height, address->absoluteString(), origin);
}

std::string VoruzaAuthFolivoLinkingViewController::pageForAddress(double width, double height,
                                                                  const std::string& address, const std::string& origin)
{
    // Sizes are cut toward zero before printing: 703.5 by 620 is written as 703 and 620, where
    // std::to_string on the double would give 703.500000. The address lands in an HTML attribute
    // and the origin in a script string, so each needs its own escaping and the two must not be
    // swapped.
    return std::string(kPageHead) + std::to_string(static_cast<long>(std::trunc(width))) + kPageHeight +
           std::to_string(static_cast<long>(std::trunc(height))) + kPageSource + attributeEscaped(address) +
           kPageScriptOpen + scriptString(origin) + kPageScriptClose;
}

void VoruzaAuthFolivoLinkingViewController::loadView()
{
    auto root = ui::View::create({0, 0, 703.5, 620});
    root->setBackgroundColor(cg::Color{1, 1, 1, 1});
    webView_ = ui::WebView::create(root->bounds());
    // shared_from_this needs a shared_ptr that already owns the object, so this cannot move into
    // the constructor.
    webView_->setDelegate(std::static_pointer_cast<VoruzaAuthFolivoLinkingViewController>(shared_from_this()));
    root->addSubview(webView_);
    spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner_->setColor(cg::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1});
    root->addSubview(spinner_);
    setView(root);
}

void VoruzaAuthFolivoLinkingViewController::viewDidLayoutSubviews()
{
    // The web view and spinner follow the view's size on each layout, while the iframe keeps the
    // width and height that loadURL wrote into the page.
    const ui::Rect b = view()->bounds();
    webView_->setFrame(b);
    spinner_->setCenter({b.width() / 2, b.height() / 2});
}

void VoruzaAuthFolivoLinkingViewController::viewDidLoad()
{
    // Both callbacks below hold the screen weakly, so neither the queued call nor the bar button
    // keeps it alive.
    std::weak_ptr<VoruzaAuthFolivoLinkingViewController> weak =
        std::static_pointer_cast<VoruzaAuthFolivoLinkingViewController>(shared_from_this());
    // linkingUIURL_ is read when the call fires 100 ms later, so an address set in the meantime
    // still counts.
    ns::RunLoop::main().performSelector(ns::Selector(this, "loadURL",
                                                     [weak] {
                                                         if (auto self = weak.lock())
                                                             self->loadURL();
                                                     }),
                                        std::chrono::milliseconds(100));
    // Without a bundle the key itself serves as the button's title.
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::createWithTitle(bundle ? bundle->localizedString("IDS_CAPTION_CLOSE") : "IDS_CAPTION_CLOSE",
                                           ui::BarButtonItemStyle::Plain, ns::Selector(this, "closeWindow", [weak] {
                                               if (auto self = weak.lock())
                                                   self->closeWindow();
                                           })));
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::createWithTitle("", ui::BarButtonItemStyle::Plain, ns::Selector()));
}

void VoruzaAuthFolivoLinkingViewController::loadURL()
{
    // The web view stays hidden behind a running spinner until webViewDidFinishLoad reverses both.
    spinner_->startAnimating();
    webView_->setHidden(true);
    if (!linkingUIURL_)
        return;
    const ui::Rect b = view()->bounds();
    if (auto page = localPage(b.width(), b.height(), linkingUIURL_))
        webView_->loadHTMLString(*page, std::nullopt);
    else
        ns::logWarning("the linking page was not loaded: its address is not https");
}

void VoruzaAuthFolivoLinkingViewController::webViewDidFinishLoad(ui::WebView& webView)
{
    // This reveals the outer page only. The iframe inside it stays hidden until the linking page
    // sends 'ready' or 'openBrowser'.
    spinner_->stopAnimating();
    webView.setHidden(false);
}

bool VoruzaAuthFolivoLinkingViewController::webViewShouldStartLoadWithRequest(ui::WebView&,
                                                                              const ns::URLRequest& request,
                                                                              ui::WebViewNavigationType)
{
    const ns::URL& url = request.url();
    // Compared as views: GCC 12 took the string's own 16-byte buffer for all a 20-letter comparison could read.
    const std::string scheme = lower(url.scheme());
    // Requests of this scheme are signals and not pages, so they are cancelled whatever they say.
    // The signal's name arrives as the host. Only 'close' calls the success block; for 'ready' the
    // script has already shown the iframe.
    if (std::string_view(scheme) == std::string_view(kScheme)) {
        const std::string host = url.host();
        if (host.rfind("ready", 0) != 0 && host.rfind("close", 0) == 0 && successBlock_) {
            // The copy keeps the callable alive while it runs, even if the callback replaces
            // successBlock_ or lets go of this screen.
            auto success = successBlock_;
            success();
        }
        return false;
    }
    // The listed parts are compared with the start of the path, on any host: /products/a leaves
    // for the system browser, /a/products stays in the web view. A matching path under a scheme
    // other than http or https is cancelled without being opened.
    const std::string path = url.path();
    for (const char* part : {"/privacy", "/misc", "/special", "/products", "/go", "/account/reset_password"}) {
        if (path.rfind(part, 0) == 0) {
            if (scheme == "http" || scheme == "https")
                ui::Application::sharedApplication()->openURL(url.absoluteString());
            return false;
        }
    }
    return true;
}

void VoruzaAuthFolivoLinkingViewController::closeWindow()
{
    // A dismiss block takes over the closing and gets an error with code 1; the screen dismisses
    // itself only when none is set.
    if (auto dismiss = dismissBlock_)
        dismiss(ns::Error::create(VoruzaAuthErrorDomain, 1));
    else
        dismissViewControllerAnimated(true, nullptr);
}

void VoruzaAuthFolivoLinkingViewController::dismissViewControllerAnimated(bool animated,
                                                                          std::function<void()> completion)
{
    // The screen's own dismissal is not animated; the animation flag and the completion go to the
    // hosting controller.
    ui::ViewController::dismissViewControllerAnimated(false);
    if (hosting_)
        hosting_->dismissViewControllerAnimated(animated, std::move(completion));
}

std::shared_ptr<VoruzaAuthFolivoLinkingNavigationController>
VoruzaAuthFolivoLinkingNavigationController::createWithRootViewController(
    const std::shared_ptr<ui::ViewController>& root)
{
    auto nav = make<VoruzaAuthFolivoLinkingNavigationController>();
    nav->setViewControllers({root}, false);
    return nav;
}

void VoruzaAuthFolivoLinkingNavigationController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    auto first = viewControllers().empty() ? nullptr : viewControllers().front();
    // A first controller of another type is left alone, and root_ then stays null.
    if (auto screen = std::dynamic_pointer_cast<VoruzaAuthFolivoLinkingViewController>(first)) {
        root_ = screen;
        // The callbacks and the address are handed over once, here. Their setters only store, so a
        // later change does not reach the screen; the hosting controller is the one value
        // forwarded afterwards.
        screen->setSuccessBlock(successBlock_);
        screen->setErrorBlock(errorBlock_);
        screen->setDismissBlock(dismissBlock_);
        screen->setLinkingUIURL(linkingUIURL_);
        screen->setHostingViewController(hosting_);
    }
    VoruzaCommonToolBarViewController::loadVoruzaFonts();
    cg::TextAttributes attributes;
    // The named font is looked up after loadVoruzaFonts has run, and the system font of the same
    // size stands in when the lookup finds nothing.
    attributes.font = cg::Font::fontWithName("VoruzaClean-Light", 18).value_or(cg::Font::systemFont(18));
    attributes.foregroundColor = cg::Color{1, 1, 1, 1};
    ui::NavigationBar::appearanceWhenContainedIn<VoruzaAuthFolivoLinkingNavigationController>().setTitleTextAttributes(
        attributes);
    ui::BarButtonItem::appearanceWhenContainedIn<VoruzaAuthFolivoLinkingNavigationController>().setTitleTextAttributes(
        attributes, ui::ControlStateNormal);
}

void VoruzaAuthFolivoLinkingNavigationController::setHostingViewController(
    std::shared_ptr<ui::ViewController> controller)
{
    // Stored as well as forwarded, so it works both before viewDidLoad has found the screen and
    // after.
    hosting_ = std::move(controller);
    if (root_)
        root_->setHostingViewController(hosting_);
}

void VoruzaAuthFolivoLinkingNavigationController::dismissViewControllerAnimated(bool, std::function<void()> completion)
{
    // A given completion is run in place of the base dismissal, not after it.
    if (completion) {
        completion();
        return;
    }
    ui::NavigationController::dismissViewControllerAnimated(false);
}
