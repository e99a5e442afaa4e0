/*
 * Builds the account row and refills it from the settings data. initWithFrame creates the picture
 * and the three labels once; later changes of data or inset go through reloadAccountData, which
 * blanks the row and then places the lines from the top down, each from the bottom of the label
 * above. The data is held weakly, so a reload after it is gone leaves the placeholder picture and
 * no text.
 */
#include "sharedui/rows/OGQSettingsMenuAvatarCell.h"

#include "model/network/VoruzaCloud.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/settings/OGQSettingsData.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>

namespace {

constexpr double kAvatarSide = 73;
constexpr double kLabelGap = 15;
constexpr double kLabelWidth = 180;

// Equal limits fix the line height, as the info lines do with 20 and 20; the name's line may be 16
// to 20 high.
cg::ParagraphStyle truncatingLines(double minimum, double maximum)
{
    cg::ParagraphStyle paragraph;
    paragraph.minimumLineHeight = minimum;
    paragraph.maximumLineHeight = maximum;
    paragraph.lineBreakMode = cg::LineBreakMode::ByTruncatingTail;
    return paragraph;
}

// Shows the text in the attributes at (x, y, width, its height rounded up).
void place(ui::Label& label, const std::string& text, const cg::TextAttributes& attributes, double x, double y)
{
    cg::AttributedString shown(text, attributes);
    // The height is taken before the text is moved into the label.
    const double height = std::ceil(shown.size().height);
    label.setAttributedText(std::move(shown));
    label.setFrame({x, y, kLabelWidth, height});
}

} // namespace

std::shared_ptr<OGQSettingsMenuAvatarCell> OGQSettingsMenuAvatarCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQSettingsMenuAvatarCell>();
    cell->setUpDrillDownCell(frame);
    cell->contentView()->setBackgroundColor(OGQUIColorWithHex(0xF5F5F5, 1));
    cell->avatarView_ = ui::ImageView::create();
    // In a frame 103 high the picture starts at (103 - 73) / 2 = 15.
    cell->avatarView_->setFrame({15, std::round((frame.height() - kAvatarSide) / 2), kAvatarSide, kAvatarSide});
    cell->contentView()->addSubview(cell->avatarView_);
    const double x = cell->avatarView_->frame().maxX() + kLabelGap;
    // The loop goes over the members' addresses, so that each new label is stored in its own
    // field.
    for (auto* label : {&cell->nameLabel_, &cell->emailLabel_, &cell->cloudLabel_}) {
        *label = ui::Label::create({x, 0, 0, 0});
        cell->contentView()->addSubview(*label);
    }
    // Must follow the creation of all three labels, since reloadAccountData uses them without a
    // null check once this is set.
    cell->labelsCreated_ = true;
    cell->reloadAccountData();
    return cell;
}

double OGQSettingsMenuAvatarCell::height()
{
    // The picture with the top inset both above and below it.
    return 2 * OGQSettingsConstants::cellTopInset() + kAvatarSide;
}

cg::TextAttributes OGQSettingsMenuAvatarCell::nameFontAttributes()
{
    return {.font = OGQViewConstants::uiLightFontWithSize(17),
            .foregroundColor = OGQUIColorWithHex(0x3A3A3A, 1),
            .paragraphStyle = truncatingLines(16, 20)};
}

cg::TextAttributes OGQSettingsMenuAvatarCell::infoFontAttributes()
{
    return {.font = OGQViewConstants::uiLightFontWithSize(14),
            .foregroundColor = OGQUIColorWithHex(0x7E7E7E, 1),
            .paragraphStyle = truncatingLines(20, 20)};
}

void OGQSettingsMenuAvatarCell::setSettingsData(std::weak_ptr<OGQSettingsData> data)
{
    settingsData_ = std::move(data);
    // With expired data the row keeps its present contents until another reload.
    if (!settingsData_.expired())
        reloadAccountData();
}

void OGQSettingsMenuAvatarCell::setLeftInset(double inset)
{
    // The base goes first, because the reload places the picture and the labels by leftInset().
    OGQSettingsMenuDrillDownCell::setLeftInset(inset);
    reloadAccountData();
}

void OGQSettingsMenuAvatarCell::reloadAccountData()
{
    // The base's set-up sets the inset before the labels exist.
    if (!labelsCreated_)
        return;
    // The placeholder stays when there is no data or the user has no picture.
    avatarView_->setImage(OGQResources::imageNamed("settings_avatar.png"));
    // Cleared first, so that an account without a name or address does not show those of the
    // account before.
    for (const auto& label : {nameLabel_, emailLabel_, cloudLabel_}) {
        label->setAttributedText(std::nullopt);
        label->setText("");
    }
    auto data = settingsData_.lock();
    if (!data)
        return;
    const auto cloud = data->defaultCloud();
    // One public cloud needs no line of its own.
    const bool twoLines = !cloud || (data->clouds().size() == 1 && !cloud->isPrivateCloud());

    const ui::Rect avatar = avatarView_->frame();
    avatarView_->setFrame({leftInset(), avatar.minY(), avatar.width(), avatar.height()});
    // An inset of 15 puts the labels at 15 + 73 + 15 = 103.
    const double x = avatarView_->frame().maxX() + kLabelGap;

    // With two lines the name starts 16 below the top inset, with three only 5, which makes room
    // for the cloud's line.
    const auto user = data->folivoUser();
    if (user && !user->displayName.empty())
        place(*nameLabel_, user->displayName, nameFontAttributes(), x,
              OGQSettingsConstants::cellTopInset() + (twoLines ? 16 : 5));
    const std::string email = data->profileEmail();
    if (!email.empty())
        place(*emailLabel_, email, infoFontAttributes(), x, std::ceil(nameLabel_->frame().maxY()));
    // Without a cloud the label keeps the empty text set above.
    if (cloud) {
        const std::string name = cloud->name().value_or(std::string());
        place(*cloudLabel_, name, infoFontAttributes(), x, std::ceil(emailLabel_->frame().maxY()));
        // The label is filled even when hidden, so its text and accessibility label follow the
        // current cloud.
        cloudLabel_->setHidden(twoLines);
        cloudLabel_->setAccessibilityLabel(name);
    }
    if (const cg::Image picture = data->folivoUserImage())
        avatarView_->setImage(picture);
}
