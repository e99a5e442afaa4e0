/*
 * Shows a localised prompt with the application's name filled in, wrapped over as many lines as it
 * needs. The static height method lets a list size the row before a cell exists, and it measures
 * the same text and font that setAppName later shows. Accent colour and left inset are stored for
 * setAppName, so they belong before it.
 */
#include "sharedui/rows/OGQSettingsMenuSubmitReviewCell.h"

#include "platform/foundation/text/Format.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>
#include <limits>

namespace {

// Same wording as the English text in appStoreReviewLink; keep the two in step.
constexpr const char* kReviewPrompt = "If you enjoy using %@, please leave a nice review. It really helps!";

std::string promptWithAppName(const std::string& appName)
{
    // A translation that does not fit one name falls back to our own wording.
    return ns::formatLocalized(OGQSettingsMenuSubmitReviewCell::appStoreReviewLink(), kReviewPrompt, {appName});
}

// Wrapped at the width, in whole points.
double submitReviewCellWrappedHeight(const cg::AttributedString& text, double width)
{
    // The height is unlimited, so only the width decides where lines break.
    return OGQSizeForAttributedString(text, {width, std::numeric_limits<double>::max()}).height;
}

} // namespace

std::shared_ptr<OGQSettingsMenuSubmitReviewCell> OGQSettingsMenuSubmitReviewCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQSettingsMenuSubmitReviewCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->leftInset_ = 0;
    cell->submitReviewLabel_ = ui::Label::create({0, 0, frame.width() - OGQSettingsConstants::aboutTextLeftInset(), 0});
    cell->submitReviewLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    // Zero lifts the limit on lines; otherwise the prompt would be cut to one.
    cell->submitReviewLabel_->setNumberOfLines(0);
    cell->contentView()->addSubview(cell->submitReviewLabel_);
    return cell;
}

std::string OGQSettingsMenuSubmitReviewCell::appStoreReviewLink()
{
    return OGQLocalizeZString("$$$/OGQSettings/AboutMenuCollection/leaveReview=If you enjoy using %@, please leave a "
                              "nice review. It really helps!");
}

cg::TextAttributes OGQSettingsMenuSubmitReviewCell::actionAttributes(const ui::Color& color)
{
    cg::ParagraphStyle paragraph;
    paragraph.minimumLineHeight = 20;
    paragraph.maximumLineHeight = 20;
    return {.font = OGQViewConstants::uiLightFontWithSize(14), .foregroundColor = color, .paragraphStyle = paragraph};
}

// Expects the full row width and takes off the same inset as initWithFrame. A prompt of two lines
// gives 2 * 20 + 30 = 70, of which the label in setAppName takes 55. The black is arbitrary, as
// colour does not affect the size.
double OGQSettingsMenuSubmitReviewCell::heightForActionTextWithAppName(const std::string& appName, double width)
{
    return submitReviewCellWrappedHeight(
               cg::AttributedString(promptWithAppName(appName), actionAttributes({0, 0, 0, 1})),
               width - OGQSettingsConstants::aboutTextLeftInset()) +
           30;
}

void OGQSettingsMenuSubmitReviewCell::setAppName(const std::string& appName)
{
    // No accent colour yet draws the prompt in black, as a label does by default.
    cg::AttributedString prompt(promptWithAppName(appName),
                                actionAttributes(accentColor_.value_or(ui::Color{0, 0, 0, 1})));
    const double width = submitReviewLabel_->frame().width();
    // Measured while the prompt still holds its text; the next line moves it away.
    submitReviewLabel_->setFrame({leftInset_, 0, width, submitReviewCellWrappedHeight(prompt, width) + 15});
    submitReviewLabel_->setAttributedText(std::move(prompt));
}

void OGQSettingsMenuSubmitReviewCell::setLeftInset(double inset)
{
    leftInset_ = inset;
    const ui::Rect f = submitReviewLabel_->frame();
    // Works from the cell's bounds, not the label's present width, so repeated calls do not narrow
    // it further. The height is kept, and the next setAppName measures again at the new width.
    submitReviewLabel_->setFrame(
        {inset, f.minY(), bounds().width() - OGQSettingsConstants::aboutTextLeftInset() - inset, f.height()});
}
