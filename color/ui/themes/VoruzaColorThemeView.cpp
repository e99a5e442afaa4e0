/*
 * Shows five colour swatches side by side and reports a tap or long press on one to the delegate
 * by its index. initWithFrame() builds the subviews at once, while create() leaves that to
 * awakeFromNib(). Building gives the swatches no frames, so updateThemeFrame() has to follow
 * before they can be seen. A touch draws no marker by itself: the selection border appears when
 * setSelected() is called.
 */
#include "color/ui/themes/VoruzaColorThemeView.h"

#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <cstring>

namespace {
constexpr std::size_t kSwatchCount = 5;
}

std::shared_ptr<VoruzaColorThemeView> VoruzaColorThemeView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<VoruzaColorThemeView>();
    view->setFrame(frame);
    view->build();
    return view;
}

std::shared_ptr<VoruzaColorThemeView> VoruzaColorThemeView::init()
{
    auto view = initWithFrame({});
    // The first five stay behind as zero-sized views that nothing lays out.
    view->swatches_.clear();
    // These swatches land above the container and the border, which build() has already added.
    // Only they are in swatches_, so layout, colours and gestures work on them alone.
    for (std::size_t i = 0; i < kSwatchCount; ++i) {
        auto swatch = ui::View::create();
        swatch->setAccessibilityLabel("Swatch" + std::to_string(i));
        view->addSubview(swatch);
        view->swatches_.push_back(swatch);
        view->addGestureRecognizerToSwatch(swatch);
    }
    return view;
}

std::shared_ptr<VoruzaColorThemeView> VoruzaColorThemeView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaColorThemeView>();
    view->setFrame(frame);
    return view;
}

void VoruzaColorThemeView::awakeFromNib()
{
    ui::View::awakeFromNib();
    // build() is what sets the container, so a view that initWithFrame() has already filled does
    // not get a second set.
    if (!swatchContainer_) {
        build();
    }
}

void VoruzaColorThemeView::build()
{
    swatches_.clear();
    swatches_.reserve(kSwatchCount);
    for (std::size_t i = 0; i < kSwatchCount; ++i) {
        auto swatch = ui::View::create();
        addSubview(swatch);
        swatches_.push_back(swatch);
        addGestureRecognizerToSwatch(swatch);
    }
    const ui::Rect own{0, 0, frame().width(), frame().height()};
    swatchContainer_ = ui::View::create(own);
    // The container and the border lie over the swatches added above; if they took touches, the
    // swatches' recognisers would not get them.
    swatchContainer_->setUserInteractionEnabled(false);
    swatchContainer_->layer()->setCornerRadius(0);
    swatchContainer_->setClipsToBounds(true);
    addSubview(swatchContainer_);

    themeBorder_ = ui::View::create(own);
    themeBorder_->setUserInteractionEnabled(false);
    themeBorder_->layer()->setCornerRadius(8);
    themeBorder_->layer()->setBorderWidth(0);
    themeBorder_->layer()->setBorderColor(ui::Color{0, 0, 0, 0.2});
    addSubview(themeBorder_);
}

void VoruzaColorThemeView::updateThemeFrame(const ui::Rect& rect)
{
    // On screens at least 375 wide the height is fixed: a rect 60 high becomes 84 there and stays
    // 60 on a screen 320 wide. The border and container must exist, so build() has to have run.
    const double height = ui::Screen::mainScreen()->bounds().width() < 375 ? rect.height() : 84;
    setFrame({rect.minX(), rect.minY(), rect.width(), height});
    themeBorder_->setFrame({0, 0, rect.width(), height});
    // The container has to be placed before updateSwatchFrame(), which reads its frame. Its origin
    // is 0, so the swatches, which are subviews of this view, line up with it.
    swatchContainer_->setFrame(themeBorder_->frame());
    updateSwatchFrame();
}

void VoruzaColorThemeView::updateSwatchFrame()
{
    const ui::Rect c = swatchContainer_->frame();
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        // In a container 300 wide each swatch is 60 wide and index 3 starts at 180.
        swatches_[i]->setFrame(
            {c.minX() + static_cast<double>(i) * c.width() / 5, c.minY(), c.width() / 5, c.height()});
    }
}

void VoruzaColorThemeView::setSelected(bool selected, unsigned long index)
{
    // An index beyond the swatches is ignored. Other swatches keep their borders, so the caller
    // must clear the earlier selection itself.
    if (index >= swatches_.size()) {
        return;
    }
    const auto& swatch = swatches_[index];
    if (selected) {
        swatch->layer()->setBorderWidth(2);
        swatch->layer()->setBorderColor(ui::Color{1, 1, 1, 0.9});
        // This changes only the subview order; swatches_ keeps its own, so indexes and layout stay
        // the same.
        bringSubviewToFront(swatch.get());
    } else {
        // The border colour stays as it was.
        swatch->layer()->setBorderWidth(0);
    }
}

void VoruzaColorThemeView::updateSwatchAtIndex(unsigned long index, const ui::Color& color)
{
    if (index < swatches_.size()) {
        swatches_[index]->setBackgroundColor(color);
    }
}

void VoruzaColorThemeView::addGestureRecognizerToSwatch(const std::shared_ptr<ui::View>& swatch)
{
    // The swatches belong to this view, so a strong capture would keep it alive through its own
    // recognisers. The view must already be owned by a shared_ptr here.
    std::weak_ptr<VoruzaColorThemeView> weakSelf = std::static_pointer_cast<VoruzaColorThemeView>(shared_from_this());
    auto action = [weakSelf](ui::GestureRecognizer& g) {
        if (auto self = weakSelf.lock()) {
            self->handleSwatchGesture(g);
        }
    };
    auto tap = ui::TapGestureRecognizer::create();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->setDelaysTouchesBegan(true);
    tap->setDelaysTouchesEnded(true);
    tap->addTarget(this, "handleSwatchGesture:", action);
    swatch->addGestureRecognizer(tap);

    // The press shares the tap's action, so the delegate receives the same call for both; the
    // press needs one second.
    auto press = ui::LongPressGestureRecognizer::create();
    press->setMinimumPressDuration(1.0);
    press->setNumberOfTouchesRequired(1);
    press->setDelaysTouchesBegan(true);
    press->setDelaysTouchesEnded(true);
    press->addTarget(this, "handleSwatchGesture:", action);
    swatch->addGestureRecognizer(press);
}

void VoruzaColorThemeView::handleSwatchGesture(ui::GestureRecognizer& recognizer)
{
    auto view = recognizer.view();
    std::optional<std::size_t> index;
    // The index comes from swatches_ and not from the subviews, whose order setSelected() changes.
    // A view that is not in the list leaves index empty, and nothing is reported.
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        if (swatches_[i] == view) {
            index = i;
        }
    }
    // Only the two recognisers of the strip's own kinds select; a long press does at each of its states,
    // which the picker ignores once the index is selected.
    const char* kind = recognizer.className();
    // The class names must match exactly, so a recogniser whose className() differs is ignored.
    const bool ours =
        std::strcmp(kind, "TapGestureRecognizer") == 0 || std::strcmp(kind, "LongPressGestureRecognizer") == 0;
    if (auto delegate = delegate_.lock(); index && ours && delegate) {
        delegate->setSelectedMarker(*index);
    }
}
