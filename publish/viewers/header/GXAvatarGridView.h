#pragma once

#include "platform/ui/kernel/View.h"

#include <array>
#include <memory>
#include <vector>

class GXAvatarView;
class VoruzaPublishProfile;

// A 2 x 2 grid of the first four owners' avatars, standing for several owners; `avatarGridMargin` apart.
class GXAvatarGridView : public ui::View {
public:
    static std::shared_ptr<GXAvatarGridView> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXAvatarGridView"; }

    const std::vector<std::shared_ptr<VoruzaPublishProfile>>& profiles() const { return profiles_; }
    // An empty list keeps the avatars shown; cells past the list keep theirs.
    void setProfiles(std::vector<std::shared_ptr<VoruzaPublishProfile>> profiles);
    double avatarGridMargin() const { return margin_; }
    void setAvatarGridMargin(double margin)
    {
        margin_ = margin;
        setNeedsLayout();
    }
    const std::array<std::shared_ptr<GXAvatarView>, 4>& avatarViews() const { return avatars_; }
    void layoutSubviews() override;

protected:
    friend class ui::View;
    GXAvatarGridView() = default;

private:
    void updateAvatars();

    std::vector<std::shared_ptr<VoruzaPublishProfile>> profiles_;
    double margin_ = 2;
    std::array<std::shared_ptr<GXAvatarView>, 4> avatars_;
};
