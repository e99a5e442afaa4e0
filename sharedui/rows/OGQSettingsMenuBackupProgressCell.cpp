/*
 * Builds the backup row and switches it between a spinner and a check mark that share one square.
 * initWithFrame creates the label, the divider and both marks before it sets the first state,
 * because the setters use these views without a null check. The state decides which mark shows and
 * what the label says, while the accent colour goes to both marks.
 */
#include "sharedui/rows/OGQSettingsMenuBackupProgressCell.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>

namespace {

constexpr double kMarkSide = 24;
// The width, height and left margin are not flexible, so a mark keeps its size and its distance
// from the left edge; the top and bottom margins share a change of height.
constexpr unsigned long kMarkMargins = ui::ViewAutoresizingFlexibleRightMargin | ui::ViewAutoresizingFlexibleTopMargin |
                                       ui::ViewAutoresizingFlexibleBottomMargin;

} // namespace

std::shared_ptr<OGQSettingsMenuBackupProgressCell>
OGQSettingsMenuBackupProgressCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQSettingsMenuBackupProgressCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    // The label, the divider and the marks are laid out from bounds(), so the frame has to be set
    // before they are created.
    cell->createLabelAndDivider();
    cell->createActivityAndCompletedImage();
    // The field already holds this state, but only the call stops the spinner, shows the check
    // mark and fills in the text.
    cell->setBackupState(OGQBackupStateComplete);
    return cell;
}

void OGQSettingsMenuBackupProgressCell::createLabelAndDivider()
{
    const ui::Rect b = bounds();
    // The inset comes before and after the mark: an inset of 15 puts the label at 15 + 24 + 15 =
    // 54.
    const double x = OGQSettingsConstants::cellLeftInset() + kMarkSide + OGQSettingsConstants::cellLeftInset();
    cellLabel_ = ui::Label::create({x, b.minY(), b.width() - x, b.height()});
    cellLabel_->setFont(OGQViewConstants::uiLightFontWithSize(OGQSettingsConstants::labelFontSize()));
    cellLabel_->setTextColor(OGQSettingsConstants::textColor());
    cellLabel_->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    // 0 means no limit on the number of lines, so a long translation wraps.
    cellLabel_->setNumberOfLines(0);
    cellLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    contentView()->addSubview(cellLabel_);
    // Starts at the bounds' bottom edge and lies below it; the flexible top margin keeps it there
    // when the height changes.
    bottomDivider_ = ui::View::create({0, b.height(), b.width(), OGQViewConstants::dividerSize()});
    bottomDivider_->setBackgroundColor(OGQViewConstants::dividerColor());
    bottomDivider_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    contentView()->addSubview(bottomDivider_);
}

void OGQSettingsMenuBackupProgressCell::createActivityAndCompletedImage()
{
    const ui::Rect b = bounds();
    // The rounding keeps the marks on whole points vertically: in a row 45 high the centre is 23
    // rather than 22.5, and the square starts at 11.
    const ui::Point centre{OGQSettingsConstants::cellLeftInset() + kMarkSide / 2,
                           std::round(b.minY() + b.height() / 2)};
    const ui::Rect square{centre.x - kMarkSide / 2, centre.y - kMarkSide / 2, kMarkSide, kMarkSide};
    activityIndicatorView_ = OGQActivityIndicatorView::init();
    activityIndicatorView_->setSpinnerSize({kMarkSide, kMarkSide});
    activityIndicatorView_->setFrame(square);
    activityIndicatorView_->setAutoresizingMask(kMarkMargins);
    contentView()->addSubview(activityIndicatorView_);
    completedImage_ = ui::ImageView::create(OGQResources::templateImageNamed("settings_checkmark.png"));
    completedImage_->setRenderingMode(ui::ImageRenderingMode::AlwaysTemplate);
    completedImage_->setFrame(square);
    // No accent colour is set yet at this point; setAccentColor brings it to both marks later.
    completedImage_->setTintColor(accentColor_);
    completedImage_->setAutoresizingMask(kMarkMargins);
    contentView()->addSubview(completedImage_);
}

void OGQSettingsMenuBackupProgressCell::setAccentColor(std::optional<ui::Color> color)
{
    // The same colour again, or none again, leaves the marks untouched.
    if (color == accentColor_)
        return;
    accentColor_ = std::move(color);
    completedImage_->setTintColor(accentColor_);
    activityIndicatorView_->setAccentColor(accentColor_);
}

void OGQSettingsMenuBackupProgressCell::setBackupState(long state)
{
    backupState_ = state;
    // Both waiting states spin, and the same flag hides the check mark, so it does not show while
    // the spinner runs.
    const bool waiting = state == OGQBackupStateInProgress || state == OGQBackupStatePending;
    if (waiting)
        activityIndicatorView_->startAnimating();
    else
        activityIndicatorView_->stopAnimating();
    completedImage_->setHidden(waiting);
    cellLabel_->setText(
        OGQLocalizeZString(state == OGQBackupStatePending      ? "$$$/OGQSettings/BackupPending=Backup Pending"
                           : state == OGQBackupStateInProgress ? "$$$/OGQSettings/BackupInProgress=Backup In Progress"
                                                               : "$$$/OGQSettings/BackupComplete=Backup Complete"));
}

void OGQSettingsMenuBackupProgressCell::setDividerIgnoresInset(bool ignores)
{
    dividerIgnoresInset_ = ignores;
    updateDivider();
}

// The divider is created across the full width; this step applies the inset.
void OGQSettingsMenuBackupProgressCell::updateDivider()
{
    // The right edge stays at the bounds' width: in a row 300 wide, an inset of 15 gives a divider
    // from 15 that is 285 wide.
    const double x = dividerIgnoresInset_ ? 0 : OGQSettingsConstants::cellLeftInset();
    const ui::Rect f = bottomDivider_->frame();
    bottomDivider_->setFrame({x, f.minY(), bounds().width() - x, f.height()});
}
