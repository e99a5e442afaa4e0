/*
 * Declares a list cell that pairs a picture, chosen by resource name, with a caption; the strings
 * are stored next to the views so they can be read back.
 */
#pragma once

#include "platform/ui/lists/CollectionView.h"
#include "sharedui/base/OGQSettingsConstants.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// A follow-us button of the settings: a library picture over a short centred caption.
class OGQSettingsMenuSocialCell : public ui::CollectionViewCell, public OGQSettingsMenuCellProtocol {
public:
    static std::shared_ptr<OGQSettingsMenuSocialCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuSocialCell"; }
    static std::string identifier() { return "SettingsMenuSocialIdentifier"; }

    // A reference into the cell: its content changes with the next setText or reuse.
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string name);
    void prepareForReuse() override;

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }

protected:
    // Lets ui::View reach the protected constructor. Other code goes through initWithFrame, which
    // creates the views that the setters use unchecked.
    friend class ui::View;
    OGQSettingsMenuSocialCell() = default;

private:
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> label_;
    std::string text_;
    std::string imageName_;
};
