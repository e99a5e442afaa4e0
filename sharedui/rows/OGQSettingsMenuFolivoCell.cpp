/*
 * Fills a profile cell from the user held by the settings data. The labels are created once with
 * no height; each reload blanks them, then sizes the filled ones to their text and stacks them
 * downwards from the name. The data is held weakly and locked for each reload, so a cell whose
 * data has gone, or has no user, simply stays blank.
 */
#include "sharedui/rows/OGQSettingsMenuFolivoCell.h"

#include "platform/ui/controls/Label.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/settings/OGQSettingsData.h"
#include "sharedui/rows/OGQSettingsMenuAvatarCell.h"

#include <cmath>

// The labels must exist before reloadAccountData, which uses them unchecked. No data is set at
// this point, so that first reload only blanks them.
std::shared_ptr<OGQSettingsMenuFolivoCell> OGQSettingsMenuFolivoCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQSettingsMenuFolivoCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->createUserInfoLabels({0, 0, frame.width(), frame.height()});
    cell->reloadAccountData();
    return cell;
}

cg::TextAttributes OGQSettingsMenuFolivoCell::nameFontAttributes()
{
    return OGQSettingsMenuAvatarCell::nameFontAttributes();
}

cg::TextAttributes OGQSettingsMenuFolivoCell::infoFontAttributes()
{
    return OGQSettingsMenuAvatarCell::infoFontAttributes();
}

// Heights start at 0 and are set by reloadAccountData. Only the name gets its final y here; the
// other labels receive theirs when they are stacked.
void OGQSettingsMenuFolivoCell::createUserInfoLabels(const ui::Rect& rect)
{
    const double width = rect.width() - OGQSettingsConstants::textMinimumInset();
    nameLabel_ = ui::Label::create({0, OGQSettingsConstants::cellTopInset(), width, 0});
    // Loops over pointers to the members so that the assignment reaches the fields themselves and
    // not copies.
    for (auto* label : {&jobLabel_, &companyLabel_, &locationLabel_, &websiteLabel_})
        *label = ui::Label::create({0, 0, width, 0});
    for (const auto& label : {nameLabel_, jobLabel_, companyLabel_, locationLabel_, websiteLabel_})
        contentView()->addSubview(label);
}

void OGQSettingsMenuFolivoCell::setSettingsData(std::weak_ptr<OGQSettingsData> data)
{
    settingsData_ = std::move(data);
    if (!settingsData_.expired())
        reloadAccountData();
}

void OGQSettingsMenuFolivoCell::reloadAccountData()
{
    // Done before the early returns below, so that a missing user does not leave the previous
    // one's details on show.
    for (const auto& label : {nameLabel_, jobLabel_, companyLabel_, locationLabel_, websiteLabel_}) {
        label->setAttributedText(std::nullopt);
        label->setText("");
    }
    auto data = settingsData_.lock();
    if (!data)
        return;
    const auto user = data->folivoUser();
    if (!user)
        return;
    // Rounds up so that a fraction does not cut the line: 16.4 becomes 17.
    const auto lineHeight = [](const cg::AttributedString& text) { return std::ceil(text.size().height); };
    if (!user->displayName.empty()) {
        cg::AttributedString name(user->displayName, nameFontAttributes());
        const ui::Rect f = nameLabel_->frame();
        // The height has to be measured before the next line moves the string away.
        nameLabel_->setFrame({f.minX(), f.minY(), f.width(), lineHeight(name)});
        nameLabel_->setAttributedText(std::move(name));
    }
    // Empty details leave their lines out, so the filled ones close up.
    double y = std::ceil(nameLabel_->frame().maxY());
    // Listed in display order, as y runs on from one entry to the next. A missing website becomes
    // an empty string and is skipped like the other empty details.
    const std::pair<const std::shared_ptr<ui::Label>*, std::string> details[] = {
        {&jobLabel_, user->occupation},
        {&companyLabel_, user->company},
        {&locationLabel_, user->location},
        {&websiteLabel_, user->website.value_or(std::string())}};
    for (const auto& [label, value] : details) {
        if (value.empty())
            continue;
        cg::AttributedString line(value, infoFontAttributes());
        const ui::Rect f = (*label)->frame();
        (*label)->setFrame({f.minX(), y, f.width(), lineHeight(line)});
        (*label)->setAttributedText(std::move(line));
        y = std::ceil((*label)->frame().maxY());
    }
}
