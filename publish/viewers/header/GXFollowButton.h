#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/controls/Button.h"

#include <memory>
#include <optional>
#include <string>

// The follow toggle beside an owner: a filled button while not following, a white one with a one-pixel border, a
// tinted icon and a coloured title while following; compact (icon only) or titled. It follows nobody itself: its
// owner runs the flows and sets `following`. Dimmed under alerts and popovers, it greys out.
class GXFollowButton : public ui::Button {
public:
    enum Type : long { Compact = 0, Titled = 1 };

    static std::shared_ptr<GXFollowButton> create(const ui::Rect& frame = {});
    static std::shared_ptr<GXFollowButton> createWithType(long type);
    ~GXFollowButton() override;
    const char* className() const override { return "GXFollowButton"; }

    // These two re-apply the look at once; the other setters only store until then.
    bool isFollowing() const { return following_; }
    void setFollowing(bool following);
    long type() const { return type_; }
    void setType(long type);
    long contentType() const { return contentType_; }
    void setContentType(long contentType) { contentType_ = contentType; }
    const std::string& followTitle() const { return followTitle_; }
    void setFollowTitle(std::string title) { followTitle_ = std::move(title); }
    const std::string& followingTitle() const { return followingTitle_; }
    void setFollowingTitle(std::string title) { followingTitle_ = std::move(title); }
    const ui::Color& normalColor() const { return normalColor_; }
    void setNormalColor(const ui::Color& color) { normalColor_ = color; }
    const ui::Color& normalDownColor() const { return normalDownColor_; }
    void setNormalDownColor(const ui::Color& color) { normalDownColor_ = color; }
    const ui::Color& normalTextColor() const { return normalTextColor_; }
    void setNormalTextColor(const ui::Color& color) { normalTextColor_ = color; }
    const cg::Image& followImage() const { return followImage_; }
    void setFollowImage(cg::Image image) { followImage_ = std::move(image); }
    const cg::Image& followingImage() const { return followingImage_; }
    void setFollowingImage(cg::Image image) { followingImage_ = std::move(image); }
    const ui::Color& followingColor() const { return followingColor_; }
    void setFollowingColor(const ui::Color& color) { followingColor_ = color; }
    const ui::Color& followingDownColor() const { return followingDownColor_; }
    void setFollowingDownColor(const ui::Color& color) { followingDownColor_ = color; }

    // Compact 35 x 29; titled: the wider title, the icon and the insets, at most 150 wide; zero for other types.
    [[nodiscard]] ui::Size naturalSize() const;
    ui::Size sizeThatFits(ui::Size) const override { return naturalSize(); }
    void tintColorDidChange() override;
    void updateButtonProperties();
    void updateBackgroundColor();

protected:
    friend class ui::View;
    GXFollowButton() = default;

private:
    void setUp();

    bool following_ = false;
    long type_ = Compact;
    long contentType_ = 0;
    std::string followTitle_, followingTitle_;
    ui::Color normalColor_, normalDownColor_, normalTextColor_{1, 1, 1, 1};
    cg::Image followImage_, followingImage_;
    ui::Color followingColor_{131 / 255.0, 131 / 255.0, 131 / 255.0, 1};
    ui::Color followingDownColor_{105 / 255.0, 105 / 255.0, 105 / 255.0, 1};
    ns::Connection highlightedObservation_;
};
