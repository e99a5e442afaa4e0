// The project viewer's layout: the project's modules one under the other at the table's width, on the
// project's background, with the appreciation badge and the footer below, as the table's header.
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"
#include "publish/viewers/VoruzaPublishProjectModules.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"
#include "publish/viewers/zoom/GXTiledImageView.h"

#include <chrono>
#include <cmath>

namespace {

// A module page that never answers takes no room after this long, and the build goes on.
constexpr double kModulePageTimeout = 10;
// The value of this expression is handed back as text and read as the page's height in the page's
// own units.
constexpr const char* kScrollHeightScript = "document.body.scrollHeight;";
// The badge's 91 points and the 35 below it: the content reaches the background image's bottom either way.
constexpr double kAppreciationAllowance = 126;
constexpr double kAppreciationGap = 35;
constexpr double kAppreciationTop = 22;
// Taken off the host's minimum height before the footer is added below. A minimum of 728 makes the
// background at least 553 high.
constexpr double kMinimumHeightAllowance = 175;
// Space between an image and its caption: an image ending at 300 has its caption page start at
// 307.5.
constexpr double kCaptionGap = 7.5;
constexpr double kLongPressDuration = 0.5;

VoruzaPublishLayoutIdiom idiom()
{
    return isPad() ? VoruzaPublishLayoutIdiom::Pad : VoruzaPublishLayoutIdiom::Phone;
}

} // namespace

double VoruzaPublishProjectDisplayViewController::headerHeight() const
{
    return projectHeaderView_ ? projectHeaderView_->frame().height() : 0;
}

// Starts a fresh build in temporary views, while the old projectView_ stays in the table until
// finishBuildingProjectView() swaps them. The build may outlast this call, because pages with
// text, captions or embeds report their height later.
void VoruzaPublishProjectDisplayViewController::rebuildProjectView()
{
    if (projectLayoutDelayed_ || !project_ || !isViewLoaded() || !tableView())
        return;
    // Mature content with a nonzero access value is not built at all. The alert is raised only
    // once the view has appeared; before that the call just returns.
    if (project_->matureContent && project_->matureAccess != 0) {
        if (viewDidAppearHasBeenCalled_)
            showMatureContentAlertWithAccess(long(project_->matureAccess));
        return;
    }
    // Allows exactly one finish for this build; finishBuildingProjectView() clears it again.
    canFinishBuildingProjectView_ = true;
    moduleIndex_ = 0;
    removeWebviewAndAnimationDelegates();
    // Script answers and timers carry the number of the build that started them, so raising it
    // makes those of an earlier build drop out.
    ++build_;
    const double width = tableView()->bounds().width();
    const double top = margin();
    // The height of 100 is provisional and is replaced when the build finishes, since the total is
    // unknown until the last module is measured.
    tempProjectView_ = ui::View::create({0, 0, width, 100});
    if (isPad())
        tempProjectView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    tempProjectView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    // Starts at the margin, so the strip above it stays clear and shows the host's own background.
    tempProjectBackgroundView_ = ui::View::create({0, top, width, 100});
    tempProjectBackgroundView_->setClipsToBounds(true);
    // Must come before the underlay and the module top, which both use the height of the header.
    buildProjectHeaderView();
    // Plain backing for the header area. The background image is inserted at index 0, below this
    // view, so it does not show through there.
    auto underlay = ui::View::create({0, 0, width, headerHeight()});
    underlay->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    if (isPad())
        underlay->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    tempProjectBackgroundView_->addSubview(underlay);
    tempProjectView_->addSubview(tempProjectBackgroundView_);
    const auto metrics = VoruzaPublishProjectMetricsForWidth(width, idiom());
    projectWidth_ = metrics.width;
    projectScaleFactor_ = metrics.scaleFactor;
    projectHMargin_ = metrics.hMargin;
    commentHMargin_ = metrics.commentHMargin;
    // These steps need the scale factor and widths set just above. buildNextModule() has to come
    // last, as the modules read the CSS, the top position and the bottom margin prepared here.
    processProjectBackgroundColor();
    processProjectModuleCSS();
    processProjectModuleTopMargin();
    processProjectBackgroundImage();
    buildNextModule();
}

// Asks the host side for a header. With no customization delegate, or a null answer, the current
// header is kept. The new one joins the table only when the build finishes, but the insets are
// updated at once because its height may differ.
void VoruzaPublishProjectDisplayViewController::buildProjectHeaderView()
{
    auto custom = customizationDelegate();
    if (!custom)
        return;
    auto header = custom->projectHeaderView(project_, delegate());
    if (!header)
        return;
    if (projectHeaderView_)
        projectHeaderView_->removeFromSuperview();
    projectHeaderView_ = header;
    updateInsets();
}

void VoruzaPublishProjectDisplayViewController::processProjectBackgroundColor()
{
    const ns::Value styles(project_->styles);
    // Styles without a usable background colour fall back to the standard content background.
    tempProjectBackgroundView_->setBackgroundColor(
        VoruzaPublishProjectBackgroundColor(styles).value_or(FolivoColor::folivoContentBackgroundColor()));
}

void VoruzaPublishProjectDisplayViewController::processProjectModuleCSS()
{
    moduleCSS_ = VoruzaPublishProjectModuleCSS(ns::Value(project_->styles), project_viewer::accentColor());
}

void VoruzaPublishProjectDisplayViewController::processProjectModuleTopMargin()
{
    const ns::Value styles(project_->styles);
    // Style values are in the project's own units and are scaled, then rounded down to whole
    // points: a top margin of 45 at scale 0.5 gives 22. With a header 120 high the first module
    // then starts at 142. A missing value counts as 0.
    const double first = std::floor(projectScaleFactor_ * VoruzaPublishDoubleValue(VoruzaPublishNumberKeyPathZeroIfNull(
                                                              styles, "spacing.project.top_margin")));
    moduleBottomMargin_ = std::floor(
        projectScaleFactor_ *
        VoruzaPublishDoubleValue(VoruzaPublishNumberKeyPathZeroIfNull(styles, "spacing.modules.bottom_margin")));
    // Without a header the modules start below the component's margin, on the background, not in the margin
    // the host shows through.
    moduleTop_ = first + (projectHeaderView_ ? headerHeight() : margin());
}

void VoruzaPublishProjectDisplayViewController::processProjectBackgroundImage()
{
    const ns::Value styles(project_->styles);
    // Cleared first, so a project without a background image keeps nothing from the last build.
    // imageView() compares against this pointer, which also makes it ignore a late image of an
    // earlier build.
    backgroundImageView_ = nullptr;
    backgroundRepeat_ = false;
    backgroundPosition_.clear();
    auto image = VoruzaPublishDictKeyPathNilIfNull(styles, "background.image");
    if (!image)
        return;
    const ns::Value background(image);
    auto url = VoruzaPublishStringKeyPathNilIfNull(background, "url");
    auto repeat = VoruzaPublishStringKeyPathNilIfNull(background, "repeat");
    auto position = VoruzaPublishStringKeyPathNilIfNull(background, "position").value_or("");
    // Takes an unsigned char because std::isspace is undefined for negative values, which a plain
    // char can hold for non-ASCII text.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    // Trims both ends, so "  left top " becomes "left top". A position of blanks only becomes
    // empty.
    while (!position.empty() && blank(position.back()))
        position.pop_back();
    std::size_t first = 0;
    while (first < position.size() && blank(position[first]))
        ++first;
    backgroundPosition_ = position.substr(first);
    backgroundImageView_ = GXImageView::create();
    // The delegate is set before setUrlPath() starts the load, so the arrival of the image is not
    // missed.
    backgroundImageView_->setDelegate(std::static_pointer_cast<GXImageViewDelegate>(
        std::static_pointer_cast<VoruzaPublishProjectDisplayViewController>(shared_from_this())));
    if (isPad())
        backgroundImageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    if (repeat && *repeat == "repeat") {
        // It only downloads: the tiles are drawn by the tiled view once the image is here.
        backgroundRepeat_ = true;
    } else {
        backgroundImageView_->setResizesHeightOnLoad(true);
        backgroundImageView_->setImageContentMode(ui::ViewContentMode::ScaleAspectFill);
        // The coordinates are those of the background view, which itself starts at the margin: a
        // header of 120 and a margin of 40 give 80 here, which is 120 in the project view. The
        // height stays 0 until the image arrives.
        backgroundImageView_->setFrame({0, headerHeight() - margin(), projectWidth_, 0});
        tempProjectBackgroundView_->insertSubview(backgroundImageView_, 0);
    }
    backgroundImageView_->setUrlPath(url);
}

// Places modules in a loop until one has to wait for a page, then returns; moduleWebViewMeasured()
// calls it again to go on. With a plain image, a text and another image, the first call places the
// image and starts the text page, and the second call places the last image and finishes.
void VoruzaPublishProjectDisplayViewController::buildNextModule()
{
    const auto& modules = project_->modules;
    while (true) {
        // A project with no module list finishes at once, with just its header, badge and footer.
        if (!modules || moduleIndex_ >= long(modules->count())) {
            finishBuildingProjectView();
            return;
        }
        const ns::Value& module = modules->objectAtIndex(std::size_t(moduleIndex_));
        // A module of unknown type, or one lacking its content, does not wait and is passed over.
        const auto type = VoruzaPublishStringKeyPathNilIfNull(module, "type").value_or("");
        bool waits = false;
        if (type == "image")
            waits = buildImageModule(module);
        else if (type == "text")
            waits = buildTextModule(module);
        else if (type == "embed")
            waits = buildEmbedModule(module);
        // No increment on this path: makeModuleWebView() has already moved the index past the
        // waiting module, and doing it twice would skip one.
        if (waits)
            return;
        ++moduleIndex_;
    }
}

// Makes the page for a text, caption or embed module and starts its timeout; the caller then loads
// the HTML. Callers pass a height of 1, which webViewDidFinishLoad() takes as the sign of a page
// not yet measured. Text pages keep their own scale, while embeds are scaled to fit.
std::shared_ptr<ui::WebView> VoruzaPublishProjectDisplayViewController::makeModuleWebView(ui::Rect frame, bool text)
{
    auto self = std::static_pointer_cast<VoruzaPublishProjectDisplayViewController>(shared_from_this());
    auto web = ui::WebView::create(frame);
    web->setScalesPageToFit(!text);
    web->setPageScrolling(ui::WebViewPageScrolling::Fixed);
    web->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(self));
    tempProjectView_->addSubview(web);
    webViews_.push_back(web);
    // Entered before the HTML is loaded, because load callbacks for a page that is not in this map
    // are ignored. A page goes from Loading to Measuring to Measured, or straight to Measured on
    // failure or timeout.
    modulePages_[web.get()] = ModulePage::Loading;
    if (text) {
        auto press = ui::LongPressGestureRecognizer::create();
        press->setMinimumPressDuration(kLongPressDuration);
        press->addAction(self, &VoruzaPublishProjectDisplayViewController::textModuleLongPress);
        press->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
        web->addGestureRecognizer(press);
    }
    // A page that never finishes, or never answers, must not hold the rest of the project back. Pages load one
    // at a time, so one timer covers the page on its way.
    std::weak_ptr<VoruzaPublishProjectDisplayViewController> weak = self;
    // Weak references keep the pending timer from holding a closed screen or a discarded page
    // alive.
    std::weak_ptr<ui::WebView> weakWeb = web;
    const long build = build_;
    if (pageTimeout_)
        pageTimeout_->invalidate();
    pageTimeout_ = ns::Timer::create(
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kModulePageTimeout)), false,
        [weak, weakWeb, build](ns::Timer&) {
            if (auto screen = weak.lock())
                screen->moduleWebViewTimedOut(weakWeb, build);
        });
    // The common modes let the timer fire even while the user is scrolling the table.
    ns::RunLoop::main().addTimer(pageTimeout_, ns::RunLoopMode::Common);
    // Counted when the page is made, not when it is measured, so the next buildNextModule() call
    // starts with the following module.
    ++moduleIndex_;
    return web;
}

bool VoruzaPublishProjectDisplayViewController::buildImageModule(const ns::Value& module)
{
    const auto metrics =
        VoruzaPublishProjectMetrics{projectWidth_, projectScaleFactor_, projectHMargin_, commentHMargin_};
    // No value means the module cannot be placed, so it is skipped without moving moduleTop_.
    auto place = VoruzaPublishImageModulePlaceFor(module, metrics, moduleTop_, idiom());
    if (!place)
        return false;
    const bool zooms = zoomDelegate_.lock() != nullptr;
    // One view serves each URL. The lookup adds an empty slot for a new URL, and the array
    // receives the view just that once, so its order is that of first appearance, which the zoom
    // indexes rely on.
    auto& found = projectImagesDict_[place->url];
    if (!found) {
        // Made at its place, and zooming or not: a view made empty and then framed lays its parts out twice.
        found = GXZoomableImageView::create(place->frame, zooms ? GXImageZoom::OnTap : GXImageZoom::None);
        projectImagesArray_.push_back(found);
    }
    auto image = found;
    auto self = std::static_pointer_cast<VoruzaPublishProjectDisplayViewController>(shared_from_this());
    image->setDelegate(std::static_pointer_cast<GXImageViewDelegate>(self));
    image->setZoomDataSource(std::static_pointer_cast<GXZoomableImageViewDataSource>(self));
    image->setZoomDelegate(zoomDelegate_);
    image->setZoomable(zooms);
    image->setAnimateInOnLoad(true);
    image->setShowsLoadingIndicator(true);
    image->setLoadingColor(ui::Color{0, 0, 0, 0.1});
    image->setLoadingIndicatorStyle(ui::ActivityIndicatorViewStyle::Gray);
    // One made just now is already there; one the project shows again (the same picture twice) moves.
    if (!(image->frame() == place->frame))
        image->setFrame(place->frame);
    image->setUrlPath(place->url);
    tempProjectView_->addSubview(image);
    // The host is told only after the image has its frame and its parent view, so it can add to it
    // or adjust it.
    if (auto custom = customizationDelegate())
        custom->projectViewAddedForImage(image);
    const double bottom = image->frame().maxY();
    if (place->caption) {
        // The caption continues from the image's bottom. For an image ending at 300, a caption 40
        // high and a bottom margin of 20, the next module starts at 307.5 + 40 + 20 = 367.5.
        // Without a caption it would start at 320.
        auto web =
            makeModuleWebView({projectHMargin_, bottom + kCaptionGap, std::floor(place->availableWidth), 1}, true);
        web->loadHTMLString(VoruzaPublishCaptionModulePage(moduleCSS_, *place->caption), std::nullopt);
        return true;
    }
    moduleTop_ = bottom + moduleBottomMargin_;
    return false;
}

bool VoruzaPublishProjectDisplayViewController::buildTextModule(const ns::Value& module)
{
    auto text = VoruzaPublishStringKeyPathNilIfNull(module, "text");
    if (!text)
        return false;
    auto web =
        makeModuleWebView({projectHMargin_, moduleTop_, std::floor(projectWidth_ - 2 * projectHMargin_), 1}, true);
    web->loadHTMLString(VoruzaPublishTextModulePage(moduleCSS_, *text), std::nullopt);
    return true;
}

bool VoruzaPublishProjectDisplayViewController::buildEmbedModule(const ns::Value& module)
{
    auto embed = VoruzaPublishStringKeyPathNilIfNull(module, "embed");
    if (!embed)
        return false;
    auto web =
        makeModuleWebView({projectHMargin_, moduleTop_, std::floor(projectWidth_ - 2 * projectHMargin_), 1}, false);
    // The site's address is the base URL, so relative addresses inside the embed resolve against
    // it. Text and caption pages are loaded without one.
    const auto base =
        ns::URL::URLWithString(ns::AppConfiguration::stringForKey(ns::AppConfiguration::kFolivoWebSiteURL));
    web->loadHTMLString(VoruzaPublishEmbedModulePage(moduleCSS_, *embed), base);
    return true;
}

void VoruzaPublishProjectDisplayViewController::webViewDidFinishLoad(ui::WebView& view)
{
    auto page = modulePages_.find(&view);
    // Only the first finished load measures: later ones (a frame inside the page navigating) change nothing.
    if (page == modulePages_.end() || page->second != ModulePage::Loading || view.frame().height() != 1)
        return;
    // Changed before the script runs, so a second finished load cannot start another measurement.
    // The timeout still covers this state.
    page->second = ModulePage::Measuring;
    std::weak_ptr<VoruzaPublishProjectDisplayViewController> weak =
        std::static_pointer_cast<VoruzaPublishProjectDisplayViewController>(shared_from_this());
    std::weak_ptr<ui::WebView> weakView = std::static_pointer_cast<ui::WebView>(view.shared_from_this());
    const long build = build_;
    view.evaluateJavaScript(kScrollHeightScript,
                            [weak, weakView, build](const std::string& answer, const ns::ErrorPtr&) {
                                auto screen = weak.lock();
                                auto web = weakView.lock();
                                // The answer comes later, when the screen or the page may be gone
                                // or a new build under way. The state is checked again below
                                // because the timeout may have closed this page in the meantime.
                                if (!screen || !web || screen->build_ != build)
                                    return;
                                auto page = screen->modulePages_.find(web.get());
                                if (page == screen->modulePages_.end() || page->second != ModulePage::Measuring)
                                    return;
                                // A script that failed answers "", which reads as 0: the module takes no room.
                                screen->moduleWebViewMeasured(*web, VoruzaPublishDoubleValue(ns::Value(answer)));
                            });
}

// A failed load ends the page with height 0 so that the build goes on. Failures reported after the
// first finished load, such as those of a frame inside the page, leave the measured module alone.
void VoruzaPublishProjectDisplayViewController::webViewDidFailLoadWithError(ui::WebView& view, const ns::ErrorPtr&)
{
    auto page = modulePages_.find(&view);
    if (page == modulePages_.end() || page->second != ModulePage::Loading)
        return;
    moduleWebViewMeasured(view, 0);
}

void VoruzaPublishProjectDisplayViewController::moduleWebViewTimedOut(const std::weak_ptr<ui::WebView>& weakView,
                                                                      long build)
{
    auto web = weakView.lock();
    if (!web || build != build_)
        return;
    // Ends a page that is still loading as well as one whose script has not answered. An answer
    // arriving after this finds the page Measured and is dropped.
    auto page = modulePages_.find(web.get());
    if (page == modulePages_.end() || page->second == ModulePage::Measured)
        return;
    moduleWebViewMeasured(*web, 0);
}

// The common end of a page, whether it was measured, failed or timed out: fixes its height, moves
// moduleTop_ below it and resumes the build.
void VoruzaPublishProjectDisplayViewController::moduleWebViewMeasured(ui::WebView& view, double height)
{
    // Set first, so that a later answer, failure or timeout for this page has no effect.
    modulePages_[&view] = ModulePage::Measured;
    if (pageTimeout_) {
        pageTimeout_->invalidate();
        // Null also tells imageView() that no page is pending, so a late background image may
        // finish the build.
        pageTimeout_ = nullptr;
    }
    // A NaN, infinite or negative height would spoil the position of the modules that follow, so
    // it counts as 0.
    if (!std::isfinite(height) || height < 0)
        height = 0;
    // An embed is measured in its own units and shown scaled: 500 at a factor of 0.5 becomes 250.
    // Text pages are already laid out at the view's width and keep their height.
    if (view.scalesPageToFit())
        height = std::floor(projectScaleFactor_ * height);
    auto frame = view.frame();
    frame.size.height = height;
    view.setFrame(frame);
    view.setBackgroundColor(ui::Color{0, 0, 0, 0});
    view.setOpaque(false);
    // A page at 100 that is 250 high, with a bottom margin of 20, puts the next module at 370.
    moduleTop_ = frame.maxY() + moduleBottomMargin_;
    buildNextModule();
}

// Stacks the badge, the footer and the comment bar under the modules, with y as the running bottom
// edge, then puts the new project view into the table in place of the old one.
void VoruzaPublishProjectDisplayViewController::finishBuildingProjectView()
{
    // Once per build: a late background image asks again, and its project keeps the height it was given.
    if (!canFinishBuildingProjectView_)
        return;
    canFinishBuildingProjectView_ = false;
    // Takes back the margin added after the last module, which has no module below it: 370 with a
    // margin of 20 becomes 350.
    moduleTop_ -= moduleBottomMargin_;
    auto custom = customizationDelegate();
    // Without a customization delegate the badge is shown.
    const bool badge = !custom || custom->projectShouldShowAppreciationButton();
    double allowance = 0;
    if (badge) {
        moduleTop_ += kAppreciationTop;
        allowance = kAppreciationAllowance;
    }
    // Makes the content reach the bottom of a tall background image. With the badge, an image
    // ending at 1000 moves the badge to at least 874; its 91 points and the gap of 35 then end at
    // 1000.
    if (backgroundImageView_)
        moduleTop_ = std::max(moduleTop_, backgroundImageView_->frame().maxY() - allowance);
    double y = moduleTop_;
    if (badge) {
        // The button is made once and reused by later builds, so only its state and position are
        // refreshed.
        if (!appreciateButton_)
            createAppreciateButton();
        updateAppreciateButton();
        auto frame = appreciateButton_->frame();
        frame.origin.y = y;
        appreciateButton_->setFrame(frame);
        tempProjectView_->addSubview(appreciateButton_);
        y = std::ceil(appreciateButton_->frame().maxY() + kAppreciationGap);
    } else if (appreciateButton_) {
        appreciateButton_->removeFromSuperview();
    }
    // Raises short content to the host's minimum: with 728 asked for, a y of 350 becomes 553.
    // Taller content is unchanged.
    if (custom)
        if (auto least = custom->minimumComponentHeight())
            y = std::max(y, *least - kMinimumHeightAllowance);
    auto background = tempProjectBackgroundView_->frame();
    background.size.height = y;
    tempProjectBackgroundView_->setFrame(background);
    if (custom)
        projectFooterView_ = custom->projectFooterView();
    if (projectFooterView_) {
        // A host may supply any view as its footer. One without this protocol is placed like the
        // others but is not told the comment margin.
        if (auto* footer = dynamic_cast<VoruzaPublishProjectDisplayFooterViewProtocol*>(projectFooterView_.get()))
            footer->setCommentHMargin(commentHMargin_);
        auto frame = projectFooterView_->frame();
        frame.origin.y = y;
        projectFooterView_->setFrame(frame);
        tempProjectView_->addSubview(projectFooterView_);
        y = projectFooterView_->frame().maxY();
    }
    // The background reaches past the content by the top margin; once a locked bar takes its 60 points out of the
    // project view, that would lie over the first comment rows.
    tempProjectView_->setClipsToBounds(true);
    if (shouldAllowCommenting()) {
        createAddCommentForm();
        // A locked bar sits at the bottom of the screen and adds nothing to the project's height.
        // An unlocked one follows the content, so y grows by its height and it scrolls along.
        if (shouldCommentBarLockWithProjectHeight(y)) {
            commentBarAlwaysLockedToBottom_ = true;
            lockCommentInputToBottom();
        } else {
            commentBarAlwaysLockedToBottom_ = false;
            unlockCommentInputFromBottom();
            auto bar = addCommentFormView_->frame();
            bar.origin.y = y;
            addCommentFormView_->setFrame(bar);
            y = bar.maxY();
        }
        addCommentFormView_->setHidden(false);
    } else if (addCommentFormView_) {
        addCommentFormView_->setHidden(true);
    }
    updateInsets();
    auto table = tableView();
    tempProjectView_->setFrame({0, 0, table->bounds().width(), y});
    // The old view is removed only now, when its replacement is complete, so the table is not left
    // empty during a build.
    if (projectView_ && projectView_ != tempProjectView_)
        projectView_->removeFromSuperview();
    projectView_ = tempProjectView_;
    transitionalHeader_ = nullptr;
    if (projectHeaderView_)
        table->addSubview(projectHeaderView_);
    table->setTableHeaderView(projectView_);
    // Installing the table header can put the project view on top, so the pinned header is brought
    // forward again afterwards.
    if (projectHeaderView_)
        table->bringSubviewToFront(projectHeaderView_.get());
    GXNetworkTableController::showError(false, nullptr);
    updateElementColors();
    setViewHidden(false);
    // Called once the new view is in the table, so the host can read final frames.
    if (custom)
        custom->projectDidFinishLayout(project_);
    showLoading(false);
    didLoad();
    layoutOverlayView();
}

void VoruzaPublishProjectDisplayViewController::imageView(GXImageView& view, const cg::Image& image)
{
    // Accepts only the background image of the current build; other images and those of earlier
    // builds return here.
    if (&view != backgroundImageView_.get() || !tempProjectView_)
        return;
    const double s = projectScaleFactor_;
    const auto size = image.size();
    if (backgroundRepeat_) {
        // The tile is drawn once at the project's scale: 100 x 50 at 0.5 becomes 50 x 25. Rounding
        // up keeps a fraction of a pixel from being cut off, and an image with an empty side is
        // left out.
        const int w = int(std::ceil(size.width * s)), h = int(std::ceil(size.height * s));
        if (w < 1 || h < 1)
            return;
        auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft);
        context->drawImage(image, {0, 0, double(w), double(h)});
        view.setImage(cg::Image());
        // The project view may still have its provisional height, so the tiled view is set to
        // stretch with it when the final frame is given.
        tiledBackgroundImageView_ = GXTiledImageView::create(tempProjectView_->bounds());
        tiledBackgroundImageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                                       ui::ViewAutoresizingFlexibleHeight);
        tiledBackgroundImageView_->setImage(context->makeImage());
        // The tiles lie under the background view, whose colour would hide them: the colour goes under the
        // tiles, as a page draws a background colour under its background image.
        tiledBackgroundImageView_->setBackgroundColor(tempProjectBackgroundView_->backgroundColor());
        tempProjectBackgroundView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
        if (auto anchor = VoruzaPublishBackgroundAnchor(backgroundPosition_))
            tiledBackgroundImageView_->setAnchorPoint(*anchor);
        tempProjectView_->insertSubview(tiledBackgroundImageView_, 0);
    } else if (size.width > 0) {
        auto frame = view.frame();
        // The width is scaled and the height follows from the image's proportions: 1000 x 600 at
        // 0.5 becomes 500 x 300. In a project view 768 wide, with neither "left" nor "right" in
        // the position, x is 384 - 250 = 134.
        frame.size.width = size.width * s;
        frame.size.height = frame.size.width * size.height / size.width;
        const auto has = [&](const char* word) { return backgroundPosition_.find(word) != std::string::npos; };
        if (has("left"))
            frame.origin.x = 0;
        else if (has("right"))
            frame.origin.x = projectWidth_ - frame.size.width;
        else
            frame.origin.x = tempProjectView_->bounds().width() / 2 - frame.size.width / 2;
        view.setFrame(frame);
    }
    // The last module's page may still be on its way (its index is counted when it is made): it finishes then.
    if (project_ && project_->modules && moduleIndex_ >= long(project_->modules->count()) && !pageTimeout_)
        finishBuildingProjectView();
}

// An image does not dim while the table is moving, since a touch then usually stops the scrolling,
// nor when there is no zoom delegate to open it.
bool VoruzaPublishProjectDisplayViewController::imageViewShouldDim(GXImageView&)
{
    auto table = tableView();
    if (table && (table->isDragging() || table->isDecelerating()))
        return false;
    return zoomDelegate_.lock() != nullptr;
}

std::optional<std::vector<std::string>> VoruzaPublishProjectDisplayViewController::imageUrls()
{
    return projectImageURLs();
}

std::vector<std::string> VoruzaPublishProjectDisplayViewController::projectImageURLs() const
{
    std::vector<std::string> urls;
    for (const auto& image : projectImagesArray_)
        if (image->urlPath())
            urls.push_back(*image->urlPath());
    return urls;
}

// Counts distinct pictures: one shown twice in the project has a single view and counts once.
std::optional<long> VoruzaPublishProjectDisplayViewController::numberOfImagesInZoomableImageView(GXZoomableImageView&)
{
    return long(projectImagesArray_.size());
}

std::optional<long>
VoruzaPublishProjectDisplayViewController::indexForCurrentImageInZoomableImageView(GXZoomableImageView& view)
{
    if (!view.urlPath())
        return std::nullopt;
    // Looked up by URL and not by the view itself, so another view showing the same picture gets
    // the same index. A URL that is not part of the project gives nullopt.
    auto found = projectImagesDict_.find(*view.urlPath());
    if (found == projectImagesDict_.end())
        return std::nullopt;
    for (std::size_t i = 0; i < projectImagesArray_.size(); ++i)
        if (projectImagesArray_[i] == found->second)
            return long(i);
    return std::nullopt;
}

std::vector<std::shared_ptr<ui::WebView>> VoruzaPublishProjectDisplayViewController::moduleWebViews() const
{
    std::vector<std::shared_ptr<ui::WebView>> views;
    // The list holds weak references, so pages discarded with an earlier project view are left
    // out.
    for (const auto& weak : webViews_)
        if (auto web = weak.lock())
            views.push_back(web);
    return views;
}

// Links.

bool VoruzaPublishProjectDisplayViewController::webViewShouldStartLoadWithRequest(ui::WebView&,
                                                                                  const ns::URLRequest& request,
                                                                                  ui::WebViewNavigationType type)
{
    // Other covers loads not started by the user, including the module's own HTML, so refusing it
    // would leave each page blank. A tapped link goes to the host instead, and remaining kinds,
    // such as form submissions, are refused.
    if (type == ui::WebViewNavigationType::Other)
        return true;
    if (type == ui::WebViewNavigationType::LinkClicked)
        openWebURL(request.url());
    return false;
}

void VoruzaPublishProjectDisplayViewController::openWebURL(const ns::URL& url)
{
    if (auto host = delegate())
        host->openAppURL(std::nullopt, url);
}

void VoruzaPublishProjectDisplayViewController::textModuleLongPress(ui::GestureRecognizer& recognizer)
{
    // A long press reports several states; acting on Began alone asks the page once per press.
    if (recognizer.state() != ui::GestureRecognizerState::Began)
        return;
    auto web = std::dynamic_pointer_cast<ui::WebView>(recognizer.view());
    if (!web)
        return;
    const auto point = recognizer.locationInView(web.get());
    char script[96];
    // Asks the page itself which link lies under the finger. A press at 12, 30.5 sends
    // "LinkAtPoint(12.000000, 30.500000)".
    std::snprintf(script, sizeof script, "LinkAtPoint(%f, %f)", point.x, point.y);
    std::weak_ptr<VoruzaPublishProjectDisplayViewController> weak =
        std::static_pointer_cast<VoruzaPublishProjectDisplayViewController>(shared_from_this());
    std::weak_ptr<ui::WebView> weakView = web;
    web->evaluateJavaScript(script, [weak, weakView, point](const std::string& answer, const ns::ErrorPtr&) {
        auto screen = weak.lock();
        auto view = weakView.lock();
        // An empty answer means there is no link to report, and the press is dropped.
        if (!screen || !view || answer.empty())
            return;
        auto url = ns::URL::URLWithString(answer);
        if (!url)
            return;
        // The rectangle of 1 x 1 at the press gives the host a place to point a menu or popover
        // at, in the web view's coordinates.
        if (auto custom = screen->customizationDelegate())
            custom->viewLongPressedOnLinkWithURL(*view, *url, {point.x, point.y, 1, 1});
    });
}

// Lets the long press work alongside the web view's own gestures, which could otherwise keep it
// from being recognized.
bool VoruzaPublishProjectDisplayViewController::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    ui::GestureRecognizer&, ui::GestureRecognizer&)
{
    return true;
}

bool VoruzaPublishProjectDisplayViewController::gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(
    ui::GestureRecognizer&, ui::GestureRecognizer& other)
{
    // Other long presses, such as the web view's own, must wait until this one has failed, so a
    // single press does not set off both.
    return dynamic_cast<ui::LongPressGestureRecognizer*>(&other) != nullptr;
}
