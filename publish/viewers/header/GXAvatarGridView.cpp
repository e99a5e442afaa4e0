#include "publish/viewers/header/GXAvatarGridView.h"

#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/images/GXAvatarView.h"

#include <algorithm>

std::shared_ptr<GXAvatarGridView> GXAvatarGridView::create(const ui::Rect& frame)
{
    auto grid = make<GXAvatarGridView>();
    grid->setFrame(frame);
    for (auto& avatar : grid->avatars_) {
        avatar = GXAvatarView::create();
        avatar->setLoadingColor(FolivoColor::folivoImagePlaceholderColor());
        grid->addSubview(avatar);
    }
    grid->setBackgroundColor(ui::Color{1, 1, 1, 1});
    return grid;
}

void GXAvatarGridView::setProfiles(std::vector<std::shared_ptr<VoruzaPublishProfile>> profiles)
{
    profiles_ = std::move(profiles);
    updateAvatars();
}

void GXAvatarGridView::updateAvatars()
{
    const std::size_t shown = std::min<std::size_t>(profiles_.size(), avatars_.size());
    for (std::size_t i = 0; i < shown; ++i)
        avatars_[i]->setProfile(profiles_[i]);
}

void GXAvatarGridView::layoutSubviews()
{
    const double w = bounds().width(), h = bounds().height();
    const double cellW = (w - margin_) / 2, cellH = (h - margin_) / 2;
    for (std::size_t i = 0; i < avatars_.size(); ++i) {
        const double x = i % 2 == 0 ? 0 : w - cellW;
        const double y = i < 2 ? 0 : h - cellH;
        avatars_[i]->setFrame({x, y, cellW, cellH});
    }
}
