/*
 * Builds two layouts over each other in the content view, one for storage use and one for the sync
 * location, and shows whichever suits the default cloud. Setting the data stores a weak pointer
 * and calls the reload, which hides one layout and refreshes the other. The update methods lock
 * that pointer again for themselves, so the cell never keeps the data alive. Labels start with no
 * height; their text is measured when it is set, and the frames follow from the measured heights.
 */
#include "sharedui/rows/OGQSettingsMenuQJStorageCell.h"

#include "model/network/VoruzaCloud.h"
#include "platform/foundation/text/ByteCountFormatter.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/rows/OGQCircularProgressView.h"
#include "sharedui/settings/OGQSettingsData.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>

namespace {

// The data gives usage and quota in units of this size, so 1.5 becomes 1610612736 bytes.
constexpr double kGiB = 1073741824.0;
constexpr double kMiB = 1048576.0;
constexpr double kRingSide = 84;
constexpr double kFolderSide = 73;

// Measures without a width limit, so the text is not wrapped. Rounding up, 16.7 to 17 for example,
// keeps a fractional height from clipping the glyphs.
double textHeight(const cg::AttributedString& text)
{
    return std::ceil(text.size().height);
}

// Shows the attributed text and makes the label as high as it, keeping x, y and width.
double show(ui::Label& label, cg::AttributedString text)
{
    // Measured before the move below, which leaves the text unspecified.
    const double height = textHeight(text);
    label.setAttributedText(std::move(text));
    const ui::Rect f = label.frame();
    label.setFrame({f.minX(), f.minY(), f.width(), height});
    return height;
}

// Changes only the vertical placement; x and width stay as the create methods set them. A height
// of 0 collapses the label.
void moveTo(ui::Label& label, double y, double height)
{
    const ui::Rect f = label.frame();
    label.setFrame({f.minX(), y, f.width(), height});
}

// A localised format with our own as the fallback, filled with one text.
std::string filled(const char* keyed, const char* fallback, const std::string& value)
{
    return ns::formatLocalized(OGQLocalizeZString(keyed), fallback, {value});
}

} // namespace

// Both layouts are visible and without data until setSettingsData runs. The subviews get a
// rectangle at the origin because they live in the content view's coordinates, not in those of the
// list.
std::shared_ptr<OGQSettingsMenuQJStorageCell> OGQSettingsMenuQJStorageCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQSettingsMenuQJStorageCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    const ui::Rect rect{0, 0, frame.width(), frame.height()};
    cell->createSyncLocationView(rect);
    cell->createStorageView(rect);
    cell->createDividerWithFrame(rect);
    return cell;
}

std::string OGQSettingsMenuQJStorageCell::enterpriseString()
{
    // The string carries its key before the equals sign and the English text after it.
    return OGQLocalizeZString("$$$/OGQSettings/QJStorageCell/EnterpriseLabel=Cirrane for Enterprise");
}

// Same size as the quota's number, so the two differ in colour alone; the units between them are
// set smaller.
cg::TextAttributes OGQSettingsMenuQJStorageCell::detailedUsageNumberUsedAttributes(const ui::Color& color)
{
    return {.font = OGQViewConstants::uiNormalFontWithSize(17), .foregroundColor = color};
}

cg::TextAttributes OGQSettingsMenuQJStorageCell::detailedUsageUnitsAttributes()
{
    return {.font = OGQViewConstants::uiNormalFontWithSize(14), .foregroundColor = OGQUIColorWithHexGray(126, 1)};
}

cg::TextAttributes OGQSettingsMenuQJStorageCell::detailedUsageQuotaAttributes()
{
    return {.font = OGQViewConstants::uiNormalFontWithSize(17), .foregroundColor = OGQUIColorWithHexGray(51, 1)};
}

// Also used for the cloud names. Minimum and maximum line height are equal, which fixes a line at
// 20 points whatever the font's own height, and a name too long for its label ends in an ellipsis.
cg::TextAttributes OGQSettingsMenuQJStorageCell::enterpriseFontAttributes()
{
    cg::ParagraphStyle paragraph;
    paragraph.minimumLineHeight = 20;
    paragraph.maximumLineHeight = 20;
    paragraph.lineBreakMode = cg::LineBreakMode::ByTruncatingTail;
    return {.font = OGQViewConstants::uiLightFontWithSize(14),
            .foregroundColor = OGQUIColorWithHex(0x7E7E7E, 1),
            .paragraphStyle = paragraph};
}

// The enterprise text never depends on the data, so it is set and measured once here; the cloud's
// name waits for updateSyncLocationView.
void OGQSettingsMenuQJStorageCell::createSyncLocationView(const ui::Rect& rect)
{
    syncLocationView_ = ui::View::create(rect);
    contentView()->addSubview(syncLocationView_);
    // Centred vertically: in a row 112 high, (112 - 73) / 2 = 19.5 rounds to 20.
    folderView_ = ui::ImageView::create(OGQResources::imageNamed("settings_qj_folder.png"));
    folderView_->setFrame({OGQSettingsConstants::cellLeftInset(), std::round((rect.height() - kFolderSide) / 2),
                           kFolderSide, kFolderSide});
    syncLocationView_->addSubview(folderView_);
    const double x = folderView_->frame().maxX() + 15;
    const double width = rect.width() - OGQSettingsConstants::textMinimumInset();
    syncLocationEnterpriseLabel_ = ui::Label::create({x, OGQSettingsConstants::cellTopInset() + 23, width, 0});
    show(*syncLocationEnterpriseLabel_, cg::AttributedString(enterpriseString(), enterpriseFontAttributes()));
    syncLocationView_->addSubview(syncLocationEnterpriseLabel_);
    // Both y and height are placeholders that updateSyncLocationView replaces.
    syncLocationCloudLabel_ = ui::Label::create({x, 0, width, 0});
    syncLocationView_->addSubview(syncLocationCloudLabel_);
}

void OGQSettingsMenuQJStorageCell::createStorageView(const ui::Rect& rect)
{
    storageView_ = ui::View::create(rect);
    contentView()->addSubview(storageView_);
    storageWheel_ = OGQCircularProgressView::create(
        {OGQSettingsConstants::cellLeftInset(), OGQSettingsConstants::cellTopInset(), kRingSide, kRingSide});
    storageWheel_->setTrackTintColor(OGQUIColorWithHexGray(204, 1));
    storageWheel_->setThicknessRatio(0.273);
    storageView_->addSubview(storageWheel_);
    const ui::Rect ring = storageWheel_->frame();
    // Centred in the ring: 12 + 60 + 12 makes its side of 84. A change to kRingSide has to be
    // carried over to these numbers.
    storageWheelPercentLabel_ = ui::Label::create({ring.minX() + 12, ring.minY() + 12, 60, 60});
    storageWheelPercentLabel_->setFont(OGQViewConstants::uiNormalFontWithSize(17));
    storageWheelPercentLabel_->setTextColor(OGQUIColorWithHexGray(51, 1));
    storageWheelPercentLabel_->setTextAlignment(cg::TextAlignment::Center);
    storageView_->addSubview(storageWheelPercentLabel_);
    const double x = ring.maxX() + 15;
    // Takes off x as well, so the text ends at the minimum inset from the right edge.
    const double width = rect.width() - x - OGQSettingsConstants::textMinimumInset();
    // The three labels have no height yet, so they all start at y = 20; updateStorageView stacks
    // them once their texts are measured.
    storageEnterpriseLabel_ = ui::Label::create({x, 20, width, 0});
    storageCloudLabel_ = ui::Label::create({x, storageEnterpriseLabel_->frame().maxY(), width, 0});
    storageDetailedUsageLabel_ = ui::Label::create({x, storageCloudLabel_->frame().maxY(), width, 0});
    storageDetailedUsageLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    for (const auto& label : {storageEnterpriseLabel_, storageCloudLabel_, storageDetailedUsageLabel_})
        storageView_->addSubview(label);
}

void OGQSettingsMenuQJStorageCell::createDividerWithFrame(const ui::Rect& rect)
{
    // The top of the line lies on the row's bottom edge, and the flexible top margin keeps it
    // there when the row's height changes.
    auto divider = ui::View::create(
        {OGQSettingsConstants::cellLeftInset(), rect.height(), rect.width(), OGQViewConstants::dividerSize()});
    divider->setBackgroundColor(OGQViewConstants::dividerColor());
    divider->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    contentView()->addSubview(divider);
}

void OGQSettingsMenuQJStorageCell::setSettingsData(std::weak_ptr<OGQSettingsData> data)
{
    // An empty or expired pointer is stored too, but what the cell already shows then stays.
    settingsData_ = std::move(data);
    if (auto shown = settingsData_.lock()) {
        // The ring's colour is set nowhere else, so a changed accent colour reaches it only
        // through another call of this method. The used amount reads the colour afresh at each
        // update.
        storageWheel_->setProgressTintColor(shown->accentColor());
        reloadAccountData();
    }
}

void OGQSettingsMenuQJStorageCell::reloadAccountData()
{
    auto data = settingsData_.lock();
    const auto cloud = data ? data->defaultCloud() : nullptr;
    // Without data or a default cloud this is false, and the storage layout is chosen.
    const bool isPrivate = cloud && cloud->isPrivateCloud();
    // Both flags come from the same value, so exactly one layout is visible.
    storageView_->setHidden(isPrivate);
    syncLocationView_->setHidden(!isPrivate);
    if (isPrivate)
        updateSyncLocationView();
    else
        updateStorageView();
}

void OGQSettingsMenuQJStorageCell::updateSyncLocationView()
{
    auto data = settingsData_.lock();
    const auto cloud = data ? data->defaultCloud() : nullptr;
    // A missing cloud and a cloud without a name both give an empty text.
    const std::string name = cloud ? cloud->name().value_or(std::string()) : std::string();
    const bool enterprise = data && data->isEnterpriseUser();
    const double height = show(*syncLocationCloudLabel_, cg::AttributedString(name, enterpriseFontAttributes()));
    // Under the enterprise line if there is one, otherwise alone in the middle: a name 20 high in
    // a view of 112 goes to (112 - 20) / 2 = 46.
    moveTo(*syncLocationCloudLabel_,
           enterprise ? std::ceil(syncLocationEnterpriseLabel_->frame().maxY())
                      : std::ceil((syncLocationView_->frame().height() - height) / 2),
           height);
    syncLocationCloudLabel_->setAccessibilityLabel(name);
    syncLocationEnterpriseLabel_->setHidden(!enterprise);
}

void OGQSettingsMenuQJStorageCell::updateStorageView()
{
    auto data = settingsData_.lock();
    // Also turns away a negative quota. The check protects the division in updateStorageWheel, and
    // returning here leaves the earlier texts and ring in place.
    if (!data || !(data->storageQuota() > 0))
        return;
    const bool enterprise = data->isEnterpriseUser();
    storageEnterpriseLabel_->setHidden(!enterprise);
    // The text is set even when the label is hidden; its height is then counted as 0 so that it
    // takes no room in the stack.
    double e = show(*storageEnterpriseLabel_, cg::AttributedString(enterpriseString(), enterpriseFontAttributes()));
    if (!enterprise)
        e = 0;
    const auto cloud = data->defaultCloud();
    // The cloud is named only when there are at least two to tell apart.
    const bool named = data->clouds().size() >= 2;
    storageCloudLabel_->setHidden(!named);
    double c =
        show(*storageCloudLabel_, cg::AttributedString(cloud ? cloud->name().value_or(std::string()) : std::string(),
                                                       enterpriseFontAttributes()));
    if (!named)
        c = 0;
    const double d = show(*storageDetailedUsageLabel_, detailedUsageString());
    // Centres the stack. With heights 20, 20 and 21 in a view of 112, (112 - 61) / 2 = 25.5 rounds
    // to 26, and the labels go to 26, 46 and 66. With the first two at 0, the usage line alone
    // goes to 46.
    const double top = std::round((storageView_->frame().height() - (e + c + d)) / 2);
    moveTo(*storageEnterpriseLabel_, top, e);
    moveTo(*storageCloudLabel_, top + e, c);
    moveTo(*storageDetailedUsageLabel_, top + e + c, d);
    updateStorageWheel();
}

// Needs a quota above 0, which updateStorageView checks before it calls here.
void OGQSettingsMenuQJStorageCell::updateStorageWheel()
{
    auto data = settingsData_.lock();
    if (!data)
        return;
    const double used = data->storageUsed();
    // Single precision, as the percentage is shown.
    const float percent = used > 0 ? float(used / data->storageQuota() * 100) : 0.0f;
    ns::NumberFormatter numbers;
    numbers.setNumberStyle(ns::NumberFormatter::Style::Percent);
    // The value is already a percentage, while the percent style by itself multiplies by 100; 25
    // would read as 2500%.
    numbers.setMultiplier(1);
    numbers.setMinimumFractionDigits(1);
    storageWheelPercentLabel_->setText(
        filled("$$$/OGQSettings/QJStorageCell/QJStoragePercentage=%@", "%@", numbers.stringFromNumber(percent)));
    // The ring takes a fraction: 5 used of 20 gives 25 in the label and 0.25 here.
    storageWheel_->setProgress(percent / 100.0);
}

cg::AttributedString OGQSettingsMenuQJStorageCell::detailedUsageString() const
{
    auto data = settingsData_.lock();
    // Without data the text is still built, from zeros and in black.
    const double used = data ? data->storageUsed() : 0;
    const double quota = data ? data->storageQuota() : 0;
    // For example 0.0005 is 0.512 MiB and becomes one whole MiB, while 0.0003 is about 0.307 MiB
    // and becomes 0.
    double usedBytes = used * kGiB;
    // Under one MiB shows as a whole 0 or 1 MB.
    if (float(usedBytes / kMiB) < 1)
        usedBytes = std::round(usedBytes / kMiB) * kMiB;
    // The numbers come without units, so that the units can follow as separate runs in smaller
    // type.
    const ns::ByteCountFormatter counts(ns::ByteCountFormatter::Units::Omitted);
    const std::string gb = OGQLocalizeZString("$$$/OGQSettings/QJStorageCell/CirraneStorageGB=GB");
    cg::MutableAttributedString text;
    text.appendAttributedString(
        cg::AttributedString(counts.stringFromByteCount(std::int64_t(usedBytes)),
                             detailedUsageNumberUsedAttributes(data ? data->accentColor() : ui::Color{0, 0, 0, 1})));
    // The unit is chosen from the amount before rounding: 0.25 gets MB, 1.5 gets GB.
    text.appendAttributedString(
        cg::AttributedString(used < 1 ? OGQLocalizeZString("$$$/OGQSettings/QJStorageCell/CirraneStorageMB=MB") : gb,
                             detailedUsageUnitsAttributes()));
    // The slash belongs to the localised format and so takes the quota's attributes.
    text.appendAttributedString(
        cg::AttributedString(filled("$$$/OGQSettings/QJStorageCell/CirraneStorageQuota= / %@", " / %@",
                                    counts.stringFromByteCount(std::int64_t(quota * kGiB))),
                             detailedUsageQuotaAttributes()));
    text.appendAttributedString(cg::AttributedString(gb, detailedUsageUnitsAttributes()));
    return text;
}
