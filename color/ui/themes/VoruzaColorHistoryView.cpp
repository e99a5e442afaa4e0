/*
 * Shows recently used colours as a grid of swatch views and reports taps on them to a delegate.
 * Two lists run in parallel: history_ holds the colours, newest first, and swatches_ holds 70
 * fixed views, where swatch i shows history_[i] and the rest are blank. awakeFromNib has to run
 * first, because it creates the views that the other methods use. Adding colours repaints swatches
 * but does not place them; the layout method does that, so the host runs it again when the history
 * needs another row.
 */
#include "color/ui/themes/VoruzaColorHistoryView.h"

#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorAppModel.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSwatchSize = 35;
// Leaves 7.5 between swatches before rounding; the layout truncates each position, which makes the
// step 42 and the gap 7.
constexpr double kPitch = 42.5;

// Pass the same font that build gave the label or button, or the frame will not fit its text.
cg::Size measured(const std::string& text, const cg::Font& font)
{
    return cg::measureText(text, cg::TextStyle{font});
}

} // namespace

// The returned view is still empty. Call awakeFromNib before setting colours or laying it out.
std::shared_ptr<VoruzaColorHistoryView> VoruzaColorHistoryView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaColorHistoryView>();
    view->setFrame(frame);
    return view;
}

void VoruzaColorHistoryView::awakeFromNib()
{
    ui::View::awakeFromNib();
    // label_ doubles as the mark that build has run, so a second wake-up does not add another 70
    // swatches.
    if (!label_) {
        build();
    }
}

// Uses shared_from_this, so the view must already be owned by a shared_ptr; it could not run from
// the constructor.
void VoruzaColorHistoryView::build()
{
    auto colors = VoruzaColorConstants::sharedConstants()->uxColors();
    history_.clear();
    swatches_.clear();
    clearButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    label_ = ui::Label::create();
    divider_ = ui::View::create();
    chevron_ = ui::ImageView::create();
    divider_->setBackgroundColor(colors->superLightNeutralTone);
    chevron_->setImage(ui::imageNamed("history_chevron.png", VoruzaColorAppModel::getFrameworkBundle()));

    // All 70 swatches are made once and reused. Later code only recolours them and changes their
    // frames.
    for (std::size_t i = 0; i < kCapacity; ++i) {
        auto swatch = ui::View::create();
        swatch->setAccessibilityLabel("HistorySubView" + std::to_string(i));
        swatch->setBackgroundColor(colors->superLightNeutralTone);
        addSubview(swatch);
        addGestureRecognizerToHistoryView(swatch);
        swatches_.push_back(swatch);
    }

    label_->setText(VoruzaColorAppModel::localizedString("COLOR_HISTORY"));
    label_->setTextColor(colors->lightNeutralTone);
    label_->setFont(VoruzaColorViewConstants::uiLightFontWithSize(13));

    clearButton_->titleLabel()->setFont(VoruzaColorViewConstants::uiLightFontWithSize(14));
    clearButton_->setTitle(VoruzaColorAppModel::localizedString("COLOR_HISTORY_CLEAR"), ui::ControlStateNormal);
    clearButton_->setTitleColor(colors->mediumNeutralTone, ui::ControlStateNormal);
    // The button belongs to this view, so a strong capture in its action would keep the view alive
    // forever.
    std::weak_ptr<VoruzaColorHistoryView> weakSelf =
        std::static_pointer_cast<VoruzaColorHistoryView>(shared_from_this());
    clearButton_->addTarget(ns::Selector(this, "clearHistoryAction",
                                         [weakSelf] {
                                             if (auto self = weakSelf.lock()) {
                                                 self->clearHistoryAction();
                                             }
                                         }),
                            ui::ControlEventTouchUpInside);
    clearButton_->setAccessibilityLabel("clearHistory");
    clearButton_->setEnabled(true);
    clearButton_->setUserInteractionEnabled(true);

    for (const std::shared_ptr<ui::View>& part :
         {std::shared_ptr<ui::View>(divider_), std::shared_ptr<ui::View>(chevron_), std::shared_ptr<ui::View>(label_),
          std::shared_ptr<ui::View>(clearButton_)}) {
        addSubview(part);
    }
}

// Centres the grid in the current width: 320 gives (320 - 36 - 252) * 0.5 = 16. Below 288 the
// result is negative.
double VoruzaColorHistoryView::leftEdge() const
{
    return (frame().width() - 36 - 252) * 0.5;
}

void VoruzaColorHistoryView::appendToColorHistory(const std::vector<ui::Color>& colors)
{
    // Of 80 colours the first 70 are added and the last 10 are ignored.
    const std::size_t count = std::min(colors.size(), kCapacity);
    for (std::size_t i = 0; i < count; ++i) {
        appendColorToHistory(colors[i]);
    }
}

// Moves a colour to the front without repainting more than needed. With A, B, C, D stored, adding
// C gives n = 2: swatch 2 takes B, swatch 1 takes A, swatch 0 takes C, and D stays where it is.
void VoruzaColorHistoryView::appendColorToHistory(const ui::Color& color)
{
    if (swatches_.empty()) {
        return;
    }
    // A new colour shifts every swatch, and the one shown in the last place drops out.
    std::size_t n = kCapacity - 1;
    if (auto found = std::find(history_.begin(), history_.end(), color); found != history_.end()) {
        n = static_cast<std::size_t>(found - history_.begin());
        history_.erase(found);
    }
    // The swatches behind the colour's old place keep theirs.
    for (std::size_t k = n; k >= 1; --k) {
        // Runs from the back so each swatch copies its neighbour before that one is overwritten;
        // the other direction would spread the first colour over all. With n = 0 the loop does not
        // run, so the unsigned counter never wraps.
        swatches_[k]->setBackgroundColor(swatches_[k - 1]->backgroundColor());
    }
    // Stored as an opaque RGB colour.
    auto opaque = VoruzaColor::create();
    opaque->setRawR(color.red, color.green, color.blue);
    const ui::Color shown = opaque->uicolor();
    swatches_[0]->setBackgroundColor(shown);
    // Makes room first: 70 entries shrink to 69 and the insert restores 70. If a repeat was erased
    // above, there are at most 69 and nothing is lost.
    if (history_.size() >= kCapacity) {
        history_.resize(kCapacity - 1);
    }
    history_.insert(history_.begin(), shown);
}

void VoruzaColorHistoryView::setColorHistory(const std::vector<ui::Color>& colors)
{
    // Blanks all swatches first, so a shorter list leaves no old colours behind. This also lays
    // the strip out for an empty history, so a caller passing more than seven colours must run the
    // layout afterwards to give the further rows their frames.
    clearHistory();
    const std::size_t count = std::min(colors.size(), kCapacity);
    for (std::size_t i = 0; i < count; ++i) {
        history_.insert(history_.begin() + static_cast<std::ptrdiff_t>(i), colors[i]);
        swatches_[i]->setBackgroundColor(colors[i]);
    }
}

void VoruzaColorHistoryView::clearHistory()
{
    const ui::Color empty = VoruzaColorConstants::sharedConstants()->uxColors()->lightNeutralTone;
    for (const auto& swatch : swatches_) {
        swatch->setBackgroundColor(empty);
    }
    // Emptied before the layout below, which counts the entries and so shrinks the grid to one
    // row.
    history_.clear();
    // Before build there is nothing to place. Afterwards the last placeholder height is used
    // again.
    if (label_) {
        static_cast<void>(updateHistorySubviewFrameWithXAndReturnHeight(leftEdge(), placeholderHeight_));
    }
}

// Only this path informs the delegate; setColorHistory calls clearHistory directly and stays
// silent.
void VoruzaColorHistoryView::clearHistoryAction()
{
    clearHistory();
    if (auto delegate = delegate_.lock()) {
        delegate->clearColorHistory();
    }
}

void VoruzaColorHistoryView::handleHistoryViewTap(ui::GestureRecognizer& recognizer)
{
    // Matched by place, not by colour: an empty swatch's tone may equal a history colour.
    auto view = recognizer.view();
    const auto it = std::find(swatches_.begin(), swatches_.end(), view);
    if (it == swatches_.end()) {
        return;
    }
    const auto index = static_cast<std::size_t>(it - swatches_.begin());
    auto delegate = delegate_.lock();
    // Swatches past the end of the history are blank: with three colours stored, a tap on index 3
    // does nothing.
    if (index < history_.size() && delegate) {
        delegate->historyColorSelected(history_[index]);
    }
}

void VoruzaColorHistoryView::addGestureRecognizerToHistoryView(const std::shared_ptr<ui::View>& view)
{
    std::weak_ptr<VoruzaColorHistoryView> weakSelf =
        std::static_pointer_cast<VoruzaColorHistoryView>(shared_from_this());
    auto tap = ui::TapGestureRecognizer::create();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(this, "handleHistoryViewTap:", [weakSelf](ui::GestureRecognizer& g) {
        if (auto self = weakSelf.lock()) {
            self->handleHistoryViewTap(g);
        }
    });
    view->addGestureRecognizer(tap);
}

double VoruzaColorHistoryView::updateHistorySubviewFrameWithXAndReturnHeight(double x, double placeholderHeight)
{
    // Kept so that clearHistory can repeat the layout without the host.
    placeholderHeight_ = placeholderHeight;
    const ui::Rect own = frame();
    divider_->setFrame({0, 0, own.width(), 1});
    // A missing chevron image gives an empty frame.
    const cg::Size chevronSize = chevron_->image() ? chevron_->image().size() : cg::Size{};
    chevron_->setFrame({leftEdge(), -1, chevronSize.width, chevronSize.height});

    const cg::Size labelSize = measured(label_->text(), VoruzaColorViewConstants::uiLightFontWithSize(13));
    label_->setFrame({x, 11, labelSize.width, labelSize.height});

    // Rounds up to full rows: 8 colours give 14 / 7 * 7 = 14 places, and 70 give 76 / 7 * 7 = 70,
    // so the index stays within the swatches. An empty history still shows one row.
    std::size_t places = (history_.size() + kColumns - 1) / kColumns * kColumns;
    if (places == 0) {
        places = kColumns;
    }
    // Whole points: the pitch is 42 for non-negative positions.
    const double startColumn = std::trunc(x);
    double column = startColumn;
    double row = std::trunc(labelSize.height + 10 + 11);
    for (std::size_t i = 0; i < places; ++i) {
        if (i > 0 && i % kColumns == 0) {
            column = startColumn;
            row = std::trunc(row + kPitch);
        }
        swatches_[i]->setFrame({column, row, kSwatchSize, kSwatchSize});
        column = std::trunc(column + kPitch);
    }
    // Swatches in unused rows get an empty frame, which also removes any place they had in an
    // earlier, longer layout.
    for (std::size_t i = places; i < kCapacity; ++i) {
        swatches_[i]->setFrame({});
    }

    const std::string title = clearButton_->titleForState(ui::ControlStateNormal).value_or("");
    const cg::Size titleSize = measured(title, VoruzaColorViewConstants::uiLightFontWithSize(14));
    // row is now the top of the last row, so the button starts 20 below its swatches of 35.
    double y = row + 55;
    // The placeholder height counts from the parent's top, hence own.minY(). With a placeholder of
    // 400, minY 100, title height 17 and y 200, 333 is less than 400, so y becomes 400 - 100 - 17
    // - 16 = 267 and the returned height is 300.
    if (placeholderHeight > titleSize.height + (y + own.minY()) + 16) {
        y = std::trunc(placeholderHeight - own.minY() - titleSize.height - 16);
    }
    clearButton_->setFrame({(own.width() - titleSize.width) * 0.5, y, titleSize.width, titleSize.height});
    return std::trunc(y + clearButton_->frame().height()) + 16;
}
