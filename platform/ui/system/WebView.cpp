/*
 * Keeps a web view's navigation state and leaves the work to a page loader and a script evaluator,
 * taken from the installed engine or from the defaults here. A navigation asks the delegate,
 * records what is loading and calls the loader, which reports back through pageDidFinishLoad or
 * pageDidFailLoad; these clear loading_ before telling the delegate. The default network loader
 * has at most one current fetch and reports only how it ended, keeping none of the page's bytes.
 */
#include "platform/ui/system/WebView.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"
#include "platform/ui/lists/ScrollView.h"

namespace ui {

namespace {

// Null until an engine is installed. Views ask it once, in create, so a change of engine does not
// alter views that already exist.
std::shared_ptr<WebViewEngine>& installedEngine()
{
    static std::shared_ptr<WebViewEngine> engine;
    return engine;
}

} // namespace

void WebViewNoScriptEvaluator::evaluateJavaScript(WebView&, const std::string&, Completion completion)
{
    if (!completion)
        return;
    // Answers with an empty result and no error from the main run loop, so the completion runs
    // after this call has returned, as a caller of an asynchronous evaluator expects.
    ns::RunLoop::main().performBlock([completion = std::move(completion)] { completion("", nullptr); },
                                     ns::RunLoopMode::Common);
}

std::shared_ptr<WebView> WebView::create(const Rect& frame)
{
    auto view = make<WebView>();
    view->setFrame(frame);
    if (const auto& engine = installedEngine()) {
        view->loader_ = engine->pageLoaderForView(*view);
        view->evaluator_ = engine->scriptEvaluatorForView(*view);
    }
    // The engine may supply either part, both or neither; each gap is filled on its own. From here
    // on both pointers are set, and the load and script calls use them without a check.
    if (!view->loader_)
        view->loader_ = std::make_shared<WebViewNetworkLoader>();
    if (!view->evaluator_)
        view->evaluator_ = std::make_shared<WebViewNoScriptEvaluator>();
    return view;
}

void WebView::setEngine(std::shared_ptr<WebViewEngine> engine)
{
    installedEngine() = std::move(engine);
}

const std::shared_ptr<WebViewEngine>& WebView::engine()
{
    return installedEngine();
}

void WebView::setScriptEvaluator(std::shared_ptr<WebViewScriptEvaluator> evaluator)
{
    // Null brings back the default evaluator, which keeps evaluator_ usable at all times.
    evaluator_ = evaluator ? std::move(evaluator) : std::make_shared<WebViewNoScriptEvaluator>();
}

void WebView::evaluateJavaScript(const std::string& script, WebViewScriptEvaluator::Completion completion)
{
    auto evaluator = evaluator_; // the evaluator may be replaced while it answers
    evaluator->evaluateJavaScript(*this, script, std::move(completion));
}

// The scroll view is made on the first request for it. A scrolling mode set earlier was only
// stored, so it is applied here.
const std::shared_ptr<ScrollView>& WebView::scrollView()
{
    if (!scrollView_) {
        scrollView_ = ScrollView::create(bounds());
        scrollView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        scrollView_->setBackgroundColor(Color{0, 0, 0, 0});
        addSubview(scrollView_);
        applyPageScrolling();
    }
    return scrollView_;
}

void WebView::setPageScrolling(WebViewPageScrolling scrolling)
{
    pageScrolling_ = scrolling;
    if (scrollView_)
        applyPageScrolling();
}

void WebView::applyPageScrolling()
{
    const bool scrolls = pageScrolling_ == WebViewPageScrolling::Scrolls;
    scrollView_->setScrollEnabled(scrolls);
    // Switched together with scrolling, so a page that must not scroll does not take part in
    // scroll-to-top either.
    scrollView_->setScrollsToTop(scrolls);
}

WebView::~WebView()
{
    // The members still exist here, so the loader can use the reference, but weak pointers to the
    // view have already expired and shared_from_this would fail.
    if (loader_)
        loader_->stopLoading(*this);
}

void WebView::setPageLoader(std::shared_ptr<WebViewPageLoader> loader)
{
    // The old loader is stopped while it is still held, so its load does not go on reporting to
    // this view beside the new one's.
    if (loader_)
        loader_->stopLoading(*this);
    loader_ = loader ? std::move(loader) : std::make_shared<WebViewNetworkLoader>();
}

void WebView::loadRequest(const ns::URLRequest& request)
{
    navigate(request, WebViewNavigationType::Other);
}

void WebView::pageStartsNavigation(const ns::URLRequest& request, WebViewNavigationType type)
{
    navigate(request, type);
}

void WebView::navigate(const ns::URLRequest& request, WebViewNavigationType type)
{
    // A refusal returns before any state changes, so the earlier page's request and a load still
    // running are left as they were.
    if (auto d = delegate(); d && !d->webViewShouldStartLoadWithRequest(*this, request, type))
        return;
    request_ = request;
    html_.reset();
    // Set before the loader is called, because a loader may report at once: the network loader
    // does so when a connection cannot start. Set afterwards, it would overwrite that result and
    // leave the view loading.
    loading_ = true;
    auto loader = loader_; // the loader may be replaced while it reports
    loader->loadRequest(*this, request);
}

// Does not ask the delegate, unlike navigate. request_ and html_ exclude each other: setting one
// clears the other.
void WebView::loadHTMLString(const std::string& html, const std::optional<ns::URL>& baseURL)
{
    html_ = html;
    request_.reset();
    loading_ = true;
    auto loader = loader_;
    loader->loadHTMLString(*this, html, baseURL);
}

void WebView::stopLoading()
{
    // Cleared before the loader is told, and this is also what silences a finish already queued by
    // the network loader's loadHTMLString, which checks isLoading.
    loading_ = false;
    auto loader = loader_;
    loader->stopLoading(*this);
}

void WebView::pageDidFinishLoad()
{
    loading_ = false;
    if (auto d = delegate())
        d->webViewDidFinishLoad(*this);
}

void WebView::pageDidFailLoad(const ns::ErrorPtr& error)
{
    loading_ = false;
    if (auto d = delegate())
        d->webViewDidFailLoadWithError(*this, error);
}

// One fetch of a page; it reports to its view only while both are alive and it is the view's current one.
class WebViewNetworkLoader::Fetch : public ns::URLConnectionDataDelegate {
public:
    explicit Fetch(std::weak_ptr<WebView> view) : view_(std::move(view)) {}
    void connectionDidFailWithError(ns::URLConnection&, const ns::ErrorPtr& error) override
    {
        if (auto view = view_.lock())
            view->pageDidFailLoad(error);
    }
    void connectionDidFinishLoading(ns::URLConnection&) override
    {
        if (auto view = view_.lock())
            view->pageDidFinishLoad();
    }
    // Weak because the view owns the loader and the loader owns the fetch; a strong pointer back
    // would keep all three alive.
    std::weak_ptr<WebView> view_;
    std::shared_ptr<ns::URLConnection> connection;
};

void WebViewNetworkLoader::loadRequest(WebView& view, const ns::URLRequest& request)
{
    // Cancels the previous fetch first, so a page that has been replaced does not report its end
    // as the new page's.
    stopLoading(view);
    auto fetch = std::make_shared<Fetch>(std::static_pointer_cast<WebView>(view.shared_from_this()));
    fetch->connection = ns::URLConnection::create(request, fetch);
    // Stored before start, so a stopLoading that arrives while the connection is starting finds
    // the fetch to cancel.
    fetch_ = fetch;
    if (!fetch->connection->start()) {
        // Dropped before the failure is reported: the delegate may begin another load from that
        // call, and a later reset would throw away the new fetch.
        fetch_.reset();
        view.pageDidFailLoad(ns::Error::create(ns::kURLErrorDomain, ns::kURLErrorUnsupportedURL));
    }
}

// The text and base address are not used; only the finish is reported, on a later turn of the main
// loop, so the delegate is not called from inside loadHTMLString.
void WebViewNetworkLoader::loadHTMLString(WebView& view, const std::string&, const std::optional<ns::URL>&)
{
    stopLoading(view);
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(view.shared_from_this());
    ns::RunLoop::main().performBlock(
        [weak] {
            // A view that was stopped or destroyed before this block runs gets no report.
            if (auto v = weak.lock(); v && v->isLoading())
                v->pageDidFinishLoad();
        },
        ns::RunLoopMode::Common);
}

void WebViewNetworkLoader::stopLoading(WebView&)
{
    // With no fetch there is nothing to do, so stopping twice is harmless. Cancelling comes before
    // the reset, since the connection is reached through the fetch.
    if (fetch_) {
        fetch_->connection->cancel();
        fetch_.reset();
    }
}

} // namespace ui
