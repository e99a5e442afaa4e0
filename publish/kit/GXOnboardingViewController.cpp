#include "publish/kit/GXOnboardingViewController.h"

#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/GXModalSwipeTransition.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"

#include <cmath>

namespace {

cg::Color onboardingRgb(double r, double g, double b)
{
    return cg::Color{r / 255.0, g / 255.0, b / 255.0, 1};
}

const cg::Color kBackground = onboardingRgb(233, 236, 240);
const cg::Color kTextBand = onboardingRgb(28, 28, 29);
const cg::Color kBody = onboardingRgb(153, 153, 153);
const cg::Color kHint = onboardingRgb(135, 135, 135);
const cg::Color kDot = onboardingRgb(153, 153, 153);
constexpr const char* kLightFace = "HelveticaNeue-Light";

cg::Font lightFont(double size)
{
    return cg::Font::fontWithName(kLightFace, size).value_or(cg::Font::systemFont(size));
}

} // namespace

std::shared_ptr<GXOnboardingViewController> GXOnboardingViewController::create()
{
    auto controller = make<GXOnboardingViewController>();
    controller->setUpOnboarding();
    return controller;
}

void GXOnboardingViewController::setUpOnboarding()
{
    transitionDelegate_ = GXModalSwipeTransition::create();
    setTransitioningDelegate(transitionDelegate_);
    setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    setModalPresentationCapturesStatusBarAppearance(true);
}

void GXOnboardingViewController::loadView()
{
    GXViewController::loadView();
    view()->setClipsToBounds(true);
    view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    contentInset_ = {};
}

void GXOnboardingViewController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    determineDevice();
    currentPage_ = 0;
}

void GXOnboardingViewController::viewWillLayoutSubviews()
{
    GXViewController::viewWillLayoutSubviews();
    ui::View::performWithoutAnimation([this] {
        layoutPages();
        const ui::Point offset{static_cast<double>(currentPage_) * view()->bounds().width(), 0};
        for (const auto& scroll : {imageScrollView_, textScrollView_}) {
            if (scroll) {
                scroll->setContentOffset(offset, false);
            }
        }
        didMoveToPage(currentPage_);
    });
}

void GXOnboardingViewController::determineDevice()
{
    isPhone5S = isPhone6 = isPhone6PlusOrTaller = false;
    if (isPad()) {
        return;
    }
    const double height = ui::Screen::mainScreen()->bounds().height();
    if (height > 667) {
        isPhone6PlusOrTaller = true;
    } else if (height > 568) {
        isPhone6 = true;
    } else if (height > 480) {
        isPhone5S = true;
    }
}

GXOnboardingViewController::Metrics GXOnboardingViewController::metrics()
{
    if (isPad()) {
        if (isPortrait(*view())) {
            return {650, 26, 50, 38, 5, 400, 21, 20, 26};
        }
        return {470, 26, 20, 36, 0, 400, 19, 20, 26};
    }
    if (isPhone6PlusOrTaller) {
        return {435, 25, 32, 27, 5, 350, 18, 15, 16};
    }
    if (isPhone6) {
        return {388, 25, 28, 24, 5, 310, 16, 15, 16};
    }
    if (isPhone5S) {
        return {365, 15, 22, 20, 5, 265, 13, 15, 16};
    }
    return {300, 10, 10, 20, 5, 265, 13, 15, 16};
}

ui::Size GXOnboardingViewController::pageSize()
{
    return {view()->bounds().width(), metrics().graphicHeight};
}

void GXOnboardingViewController::makeSwipeView(const Metrics& m)
{
    auto arrow = ui::ImageView::create(ui::imageNamed("shuffle_dir_icon_arrow"));
    auto label = ui::Label::create();
    label->setText(GXLocalizedString("IDS_SHARED_ONBOARDING_SWIPE_TO_BEGIN_LABEL", "Swipe to Begin"));
    label->setFont(lightFont(m.hintSize));
    label->setTextColor(kHint);
    label->setBackgroundColor(cg::Color{0, 0, 0, 0});
    label->sizeToFit();
    const ui::Rect a = arrow->frame();
    const ui::Rect l = label->frame();
    swipeView_ = ui::View::create({0, 0, m.hintGap + a.width() + l.width(), kHintHeight});
    arrow->setFrame({0, std::floor((kHintHeight - a.height()) / 2), a.width(), a.height()});
    label->setFrame(
        {arrow->frame().maxX() + m.hintGap, std::floor((kHintHeight - l.height()) / 2), l.width(), l.height()});
    swipeView_->addSubview(arrow);
    swipeView_->addSubview(label);
    swipe_ = ui::SwipeGestureRecognizer::create();
    swipe_->setDirection(ui::SwipeGestureRecognizerDirectionLeft);
    std::weak_ptr<GXOnboardingViewController> weak =
        std::static_pointer_cast<GXOnboardingViewController>(shared_from_this());
    swipe_->addTarget(this, "goClose", [weak](ui::GestureRecognizer& recognizer) {
        auto self = weak.lock();
        if (self && recognizer.state() == ui::GestureRecognizerStateRecognized) {
            self->goClose();
        }
    });
    view()->addGestureRecognizer(swipe_);
}

void GXOnboardingViewController::layoutPages()
{
    auto source = dataSource();
    if (!source) {
        return;
    }
    auto root = view();
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(root->subviews())) {
        sub->removeFromSuperview();
    }
    const double W = root->bounds().width();
    const double H = root->bounds().height();
    const Metrics m = metrics();
    const double G = m.graphicHeight;

    buildBackgrounds(*root, W, H, G);
    buildScrollViews(*root, W, H);
    const std::size_t n = source->numberOfPages();
    for (const auto& scroll : {textScrollView_, imageScrollView_}) {
        scroll->setContentSize({static_cast<double>(n) * W, H});
    }
    const double bottomLine = placeSwipeOrDots(*root, n, W, H, m);

    const bool phone = !isPad();
    for (std::size_t i = 0; i < n; ++i) {
        const double X = static_cast<double>(i) * W;
        auto graphic = source->graphicForPage(i);
        if (graphic) {
            graphic->setFrame({X, 0, W, G});
            graphic->setClipsToBounds(true);
            imageScrollView_->addSubview(graphic);
        }
        ui::Rect lf;
        const double titleBottom = addPageTitle(*source, i, X, W, G, m, lf);
        addPageBody(*source, i, X, W, m, lf, titleBottom, phone ? std::optional(bottomLine) : std::nullopt);
    }
}

// The page's backdrop and the band behind its text.
void GXOnboardingViewController::buildBackgrounds(ui::View& root, double W, double H, double G)
{
    backgroundView_ = ui::View::create({0, 0, W, H});
    backgroundView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    backgroundView_->setBackgroundColor(kBackground);
    root.addSubview(backgroundView_);
    textBackgroundView_ = ui::View::create({0, G, backgroundView_->frame().width(), H - G});
    textBackgroundView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    textBackgroundView_->setBackgroundColor(kTextBand);
    root.addSubview(textBackgroundView_);
}

// The text's scroll view, moved with the pictures', and the paging one of the pictures above it.
void GXOnboardingViewController::buildScrollViews(ui::View& root, double W, double H)
{
    textScrollView_ = ui::ScrollView::create({0, 0, W, H});
    textScrollView_->setScrollEnabled(false);
    textScrollView_->setShowsHorizontalScrollIndicator(false);
    textScrollView_->setShowsVerticalScrollIndicator(false);
    textScrollView_->setScrollsToTop(false);
    textScrollView_->setClipsToBounds(true);
    root.addSubview(textScrollView_);
    imageScrollView_ = ui::ScrollView::create({0, 0, W, H});
    imageScrollView_->setPagingEnabled(true);
    imageScrollView_->setShowsHorizontalScrollIndicator(false);
    imageScrollView_->setShowsVerticalScrollIndicator(false);
    imageScrollView_->setScrollsToTop(false);
    imageScrollView_->setDelegate(std::static_pointer_cast<GXOnboardingViewController>(shared_from_this()));
    imageScrollView_->setClipsToBounds(true);
    imageScrollView_->setBounces(false);
    root.addSubview(imageScrollView_);
}

// The swipe hint for one page, else a dot a page; the line the text stays above.
double GXOnboardingViewController::placeSwipeOrDots(ui::View& root, std::size_t n, double W, double H, const Metrics& m)
{
    double bottomLine = 0;
    pagingDots_.clear();
    if (n < 2) {
        if (!swipeView_) {
            makeSwipeView(m);
        }
        const ui::Rect s = swipeView_->frame();
        swipeView_->setFrame({W / 2 - s.width() / 2, H - contentInset_.bottom - s.height(), s.width(), s.height()});
        root.addSubview(swipeView_);
        bottomLine = swipeView_->frame().minY();
    } else {
        const double y = H - contentInset_.bottom - kDotSize - m.dotsAbove;
        double x = std::floor((W - (kDotSize * n + kDotGap * (n - 1))) / 2);
        std::vector<std::shared_ptr<ui::View>> dots;
        for (std::size_t i = 0; i < n; ++i) {
            auto dot = ui::View::create({x, y, kDotSize, kDotSize});
            dot->layer()->setCornerRadius(kDotSize / 2);
            dot->setBackgroundColor(kDot);
            root.addSubview(dot);
            dots.push_back(dot);
            x = dot->frame().maxX() + kDotGap;
        }
        pagingDots_ = std::move(dots);
        bottomLine = y;
    }
    return bottomLine;
}

// The page's title, a text or a view of its own in the text's place; where the title ends, `lf` the label's frame.
double GXOnboardingViewController::addPageTitle(GXOnboardingViewControllerDataSource& source, std::size_t i, double X,
                                                double W, double G, const Metrics& m, ui::Rect& lf)
{
    const GXOnboardingTitle title = source.titleForPage(i);
    auto label = ui::Label::create({X + 20, G + m.titleGap, W - 40, 0});
    const auto* text = std::get_if<std::string>(&title);
    label->setText(text ? *text : std::string("Title"));
    label->setFont(lightFont(m.titleSize));
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setTextColor(cg::Color{1, 1, 1, 1});
    label->setBackgroundColor(cg::Color{0, 0, 0, 0});
    textScrollView_->addSubview(label);
    label->sizeToFit();
    lf = label->frame();
    label->setFrame({lf.minX(), lf.minY(), W - 40, lf.height()});
    lf = label->frame();
    double titleBottom = lf.maxY();
    if (const auto* view = std::get_if<std::shared_ptr<ui::View>>(&title); view && *view) {
        label->setHidden(true);
        const ui::Rect v = (*view)->frame();
        (*view)->setFrame({lf.minX() + lf.width() / 2 - v.width() / 2, lf.minY() + lf.height() / 2 - v.height() / 2,
                           v.width(), v.height()});
        textScrollView_->addSubview(*view);
        titleBottom = (*view)->frame().maxY();
    }
    return titleBottom;
}

// The page's body under the title; on a phone, one that would reach `bottomLine` fills the room above it.
void GXOnboardingViewController::addPageBody(GXOnboardingViewControllerDataSource& source, std::size_t i, double X,
                                             double W, const Metrics& m, const ui::Rect& lf, double titleBottom,
                                             std::optional<double> bottomLine)
{
    auto body = ui::Label::create({X + std::floor((W - m.bodyWidth) / 2), lf.maxY() + m.bodyGap, m.bodyWidth, 0});
    body->setFont(cg::Font::systemFont(m.bodySize));
    body->setTextColor(kBody);
    body->setBackgroundColor(cg::Color{0, 0, 0, 0});
    body->setNumberOfLines(0);
    cg::ParagraphStyle paragraph;
    paragraph.lineHeightMultiple = static_cast<double>(1.4f);
    paragraph.alignment = cg::TextAlignment::Center;
    // The attributed text carries the label's font and colour too: its own attributes win over the label's.
    cg::TextAttributes attributes;
    attributes.font = body->font();
    attributes.foregroundColor = kBody;
    attributes.paragraphStyle = paragraph;
    body->setAttributedText(cg::AttributedString(source.bodyForPage(i), attributes));
    textScrollView_->addSubview(body);
    body->sizeToFit();
    const ui::Rect bf = body->frame();
    body->setFrame({bf.minX(), bf.minY(), m.bodyWidth, bf.height()});
    if (bottomLine && body->frame().maxY() > *bottomLine) {
        body->setFrame({X, titleBottom, W, *bottomLine - titleBottom});
    }
}

void GXOnboardingViewController::didMoveToPage(std::size_t page)
{
    for (std::size_t i = 0; i < pagingDots_.size(); ++i) {
        pagingDots_[i]->setBackgroundColor(i == page ? FolivoColor::folivoBlueColor() : kDot);
    }
    if (imageScrollView_) {
        imageScrollView_->setBounces(!pagingDots_.empty() && pagingDots_.size() == page + 1);
    }
    if (textScrollView_) {
        textScrollView_->setContentOffset({static_cast<double>(page) * view()->bounds().width(), 0}, true);
    }
}

void GXOnboardingViewController::goClose()
{
    goCloseAnimated(true);
}

void GXOnboardingViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    if (&scrollView != imageScrollView_.get() || scrollView.bounds().width() <= 0) {
        return;
    }
    currentPage_ =
        static_cast<std::size_t>(std::max(0.0, std::floor(scrollView.contentOffset().x / scrollView.bounds().width())));
    didMoveToPage(currentPage_);
}

void GXOnboardingViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool)
{
    if (scrollView.contentOffset().x > scrollView.contentSize().width - scrollView.bounds().width()) {
        goClose();
    }
}
