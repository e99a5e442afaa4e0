/*
 * Draws the undo position as a partly filled track and keeps it in step with the model.
 * initWithFrame builds the subviews before it registers the two count observers, because their
 * callback runs updateIndicatorValue, which dereferences the track and the fill. The track is
 * hidden when there is nothing to undo or redo, while show hides or fades the whole bar
 * independently of that.
 */
#include "app/tools/HistorySliderView.h"

#include "app/drawing/state/PageEditState.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/tools/base/PellocConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"

#include <cmath>

namespace {
// Both paths start at the Model class object, which is why the observers are added and removed
// there and not on a page's state.
const char* const kCountPaths[] = {"instance.pageEditState.undoCountDrawingLayers",
                                   "instance.pageEditState.redoCountDrawingLayers"};
constexpr double kContainerHeight = 28;
constexpr double kIconWidth = 31;
constexpr double kTrackHeight = 12;
constexpr double kTrackRightInset = 7;

// Rounded half away from zero in single precision.
double roundSingle(double v)
{
    return double(std::round(float(v)));
}
} // namespace

std::shared_ptr<HistorySliderView> HistorySliderView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<HistorySliderView>();
    view->setFrame(frame);
    view->setUserInteractionEnabled(false);
    view->build();
    // The callback holds a raw pointer so that it does not keep the view alive; this relies on the
    // destructor removing the observers.
    for (const char* path : kCountPaths)
        ns::ClassObject::named("Model")->addObserver(
            view.get(), path, [raw = view.get()](const std::string&, ns::Object&) { raw->updateIndicatorValue(); });
    return view;
}

HistorySliderView::~HistorySliderView()
{
    ns::ClassObject::named("Model")->removeObserver(this);
}

void HistorySliderView::build()
{
    const double inset = PellocConstants::historyLeftRightInset();
    auto container = ui::View::create();
    container->setFrame({inset, PellocConstants::toolbarHeight() + 12, bounds().width() - 2 * inset, kContainerHeight});
    // Half of the 28-point height, which makes the ends fully round; the radius of 6 does the same
    // for the 12-point track.
    container->layer()->setCornerRadius(14);
    container->setBackgroundColor(ui::Color{1, 1, 1, 1});
    container->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addSubview(container);

    auto icon = ui::ImageView::create(ui::imageNamed("history_scrub.png"));
    icon->setFrame({0, 0, kIconWidth, kContainerHeight});
    icon->setContentMode(ui::ViewContentMode::Center);
    container->addSubview(icon);

    indicatorBorderView_ = ui::View::create();
    // The track sits at y = (28 - 12) / 2 = 8 and fills what the icon and the right inset leave: a
    // container 300 wide gives 300 - 31 - 7 = 262.
    indicatorBorderView_->setFrame({kIconWidth, roundSingle((kContainerHeight - kTrackHeight) / 2),
                                    container->bounds().width() - kIconWidth - kTrackRightInset, kTrackHeight});
    indicatorBorderView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                              ui::ViewAutoresizingFlexibleTopMargin);
    twk::UIViewApplyRoundedCornersMaskWithBorder(*indicatorBorderView_, 6, ViewConstants::accentColor(), 1);
    container->addSubview(indicatorBorderView_);

    indicatorFillView_ = ui::View::create();
    indicatorFillView_->setFrame(indicatorBorderView_->bounds());
    indicatorFillView_->layer()->setCornerRadius(6);
    indicatorFillView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    indicatorFillView_->setBackgroundColor(ViewConstants::accentColor());
    indicatorBorderView_->addSubview(indicatorFillView_);
}

void HistorySliderView::updateIndicatorValue()
{
    auto model = Model::instance();
    auto state = model ? model->pageEditState() : nullptr;
    const double undo = state ? double(state->undoCountDrawingLayers()) : 0;
    const double total = undo + (state ? double(state->redoCountDrawingLayers()) : 0);
    // With no model, no page state or both counts at zero, the share would be a division by zero,
    // so the track disappears instead.
    if (!(total > 0)) {
        indicatorBorderView_->setHidden(true);
        indicatorFillView_->setHidden(true);
        return;
    }
    indicatorBorderView_->setHidden(false);
    indicatorFillView_->setHidden(false);
    // The fill is a subview of the track, so only its width has to change. With 3 steps to undo, 1
    // to redo and a track of 262, it becomes 3 / 4 * 262 = 196.5, rounded to 197.
    ui::Rect fill = indicatorFillView_->frame();
    fill = {fill.minX(), fill.minY(), roundSingle(undo / total * indicatorBorderView_->bounds().width()),
            fill.height()};
    indicatorFillView_->setFrame(fill);
}

void HistorySliderView::show(bool show, Animation animation)
{
    if (show == !isHidden())
        return;
    if (animation == Animation::None) {
        setAlpha(show ? 1 : 0);
        setHidden(!show);
        return;
    }
    // The starting alpha is set outside the animation so that the fade has a defined beginning.
    // When showing, the view must also be unhidden first, as a hidden view would not display the
    // fade.
    setAlpha(show ? 0 : 1);
    if (show) {
        setHidden(false);
        updateIndicatorValue();
    }
    std::weak_ptr<HistorySliderView> weak = std::static_pointer_cast<HistorySliderView>(shared_from_this());
    ui::View::animateWithDuration(
        0.25, 0, ui::ViewAnimationOptionCurveLinear, [this, show] { setAlpha(show ? 1 : 0); },
        [weak, show](bool) {
            // Hiding waits for the end of the fade-out, otherwise the bar would vanish at once.
            if (auto self = weak.lock(); self && !show)
                self->setHidden(true);
        });
}
