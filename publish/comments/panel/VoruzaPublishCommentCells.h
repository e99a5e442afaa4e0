#pragma once

#include "publish/comments/VoruzaPublishCommentPanelInternalDelegate.h"

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/dates/Date.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
class TextView;
} // namespace ui
class VoruzaPublishCommentImageAsset;

// The kit's picture of that name from its bundle; null when the bundle lacks it.
[[nodiscard]] cg::Image VoruzaPublishCommentKitImage(const std::string& name);
// The kit's text for the key.
[[nodiscard]] std::string VoruzaPublishCommentKitText(const std::string& key);
// Whole points of a text's height in a style, bounded to a width (unbounded at 0), measured from the line origins.
[[nodiscard]] double VoruzaPublishTextHeight(const std::string& text, const cg::TextAttributes& style, double width);
[[nodiscard]] double VoruzaPublishTextWidth(const std::string& text, const cg::TextAttributes& style);
// One line of the style's font, in whole points.
[[nodiscard]] double VoruzaPublishLineHeight(const cg::TextAttributes& style);

// The base of the panel's rows: their content starts transparent and is revealed once, by a fade.
class VoruzaPublishCommentPanelCellBase : public ui::CollectionViewCell {
public:
    const char* className() const override { return "VoruzaPublishCommentPanelCellBase"; }
    static std::string identifier() { return {}; }
    // Fades the content in over the widgets' fade time; nothing when it already shows.
    void fadeInContent();
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    virtual void setAccentColor(std::optional<ui::Color> color) { accentColor_ = std::move(color); }

protected:
    friend class ui::View;
    VoruzaPublishCommentPanelCellBase() = default;
    // The cell at that frame with its content hidden; subclasses build on it.
    void setUpRow(const ui::Rect& frame);

private:
    std::optional<ui::Color> accentColor_;
};

// One comment: the author's avatar and name, the linked text and how long ago it was written, over a divider.
// The signed-in user's own comments are tinted with the accent.
class VoruzaPublishCommentCell : public VoruzaPublishCommentPanelCellBase {
public:
    static std::shared_ptr<VoruzaPublishCommentCell> create(const ui::Rect& frame);
    const char* className() const override { return "VoruzaPublishCommentCell"; }
    static std::string identifier() { return "CommentCell"; }
    [[nodiscard]] static double commentContentWidth();
    [[nodiscard]] static double heightForComment(const std::optional<std::string>& body);
    [[nodiscard]] static cg::Image defaultUserImage();
    // "just now" under five minutes (and for a date to come), else whole minutes, hours, days or weeks ago.
    [[nodiscard]] static std::string relativeStringFromDate(const std::optional<ns::Date>& date);
    [[nodiscard]] static cg::TextAttributes userNameFontAttributes();
    [[nodiscard]] static cg::TextAttributes commentFontAttributes();
    [[nodiscard]] static cg::TextAttributes commentDateFontAttributes();

    const std::shared_ptr<VoruzaPublishCommentImageAsset>& asset() const { return asset_; }
    // Set before the accent: the tint depends on whose comment it is.
    void setAsset(std::shared_ptr<VoruzaPublishCommentImageAsset> asset);
    void setAccentColor(std::optional<ui::Color> color) override;

    const std::shared_ptr<ui::ImageView>& userImageView() const { return userImage_; }
    const std::shared_ptr<ui::Label>& userNameLabel() const { return userName_; }
    const std::shared_ptr<ui::TextView>& commentTextView() const { return commentText_; }
    const std::shared_ptr<ui::Label>& dateLabel() const { return date_; }

protected:
    friend class ui::View;
    VoruzaPublishCommentCell() = default;

private:
    std::shared_ptr<VoruzaPublishCommentImageAsset> asset_;
    std::shared_ptr<ui::ImageView> userImage_;
    std::shared_ptr<ui::Label> userName_;
    std::shared_ptr<ui::TextView> commentText_;
    std::shared_ptr<ui::Label> date_;
    std::shared_ptr<ui::View> divider_;
};

// The open revision's description under its heading, and the date it was posted.
class VoruzaPublishDescriptionCell : public VoruzaPublishCommentPanelCellBase {
public:
    static std::shared_ptr<VoruzaPublishDescriptionCell> create(const ui::Rect& frame);
    const char* className() const override { return "VoruzaPublishDescriptionCell"; }
    static std::string identifier() { return "DescriptionCell"; }
    // 1 for no description.
    [[nodiscard]] static double heightForDescription(const std::optional<std::string>& description, double width,
                                                     const std::optional<ns::Date>& creationDate);
    // The kit's posted-date pattern; " " for none or the epoch, so the line keeps its height.
    [[nodiscard]] static std::string stringFromDate(const std::optional<ns::Date>& date);
    [[nodiscard]] static cg::TextAttributes titleFontAttributes();
    [[nodiscard]] static cg::TextAttributes fontAttributes();
    [[nodiscard]] static cg::TextAttributes creationDateFontAttributes();

    const std::optional<std::string>& revisionDescription() const { return revisionDescription_; }
    void setRevisionDescription(std::optional<std::string> description);
    const std::optional<ns::Date>& creationDate() const { return creationDate_; }
    // Also reveals the row.
    void setCreationDate(std::optional<ns::Date> date);

    const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return description_; }
    const std::shared_ptr<ui::Label>& creationDateLabel() const { return creationDateLabel_; }

protected:
    friend class ui::View;
    VoruzaPublishDescriptionCell() = default;

private:
    std::optional<std::string> revisionDescription_;
    std::optional<ns::Date> creationDate_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Label> description_;
    std::shared_ptr<ui::Label> creationDateLabel_;
};

// The row that invites a comment: an icon and a line centred on the accent.
class VoruzaPublishRespondCell : public VoruzaPublishCommentPanelCellBase {
public:
    static std::shared_ptr<VoruzaPublishRespondCell> create(const ui::Rect& frame);
    const char* className() const override { return "VoruzaPublishRespondCell"; }
    static std::string identifier() { return "RespondCell"; }
    [[nodiscard]] static double height() { return 35; }
    [[nodiscard]] static cg::TextAttributes fontAttributes();
    void setAccentColor(std::optional<ui::Color> color) override;

    const std::shared_ptr<ui::View>& background() const { return background_; }
    const std::shared_ptr<ui::ImageView>& iconView() const { return icon_; }
    const std::shared_ptr<ui::Label>& textLabel() const { return text_; }

protected:
    friend class ui::View;
    VoruzaPublishRespondCell() = default;

private:
    std::shared_ptr<ui::View> background_;
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::Label> text_;
};

// One revision's thumbnail in the strip.
class VoruzaPublishThumbnailCollectionCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<VoruzaPublishThumbnailCollectionCell> create();
    const char* className() const override { return "VoruzaPublishThumbnailCollectionCell"; }
    static std::string cellIdentifier() { return "ThumbnailCollectionCell"; }
    void prepareForReuse() override;
    const std::shared_ptr<ui::ImageView>& thumbnailCellImageView() const { return image_; }
    // The item it last showed a picture for; -1 before.
    long itemNumber() const { return itemNumber_; }
    void setItemNumber(long item) { itemNumber_ = item; }

protected:
    friend class ui::View;
    VoruzaPublishThumbnailCollectionCell() = default;

private:
    std::shared_ptr<ui::ImageView> image_;
    long itemNumber_ = -1;
};

// The revisions' strip: one thumbnail centred at a time on a snapping layout. The revision it settles on is told
// to the source.
class VoruzaPublishCommentPanelThumbnailCell : public VoruzaPublishCommentPanelCellBase,
                                               public ui::CollectionViewDataSource,
                                               public ui::CollectionViewDelegateFlowLayout {
public:
    static std::shared_ptr<VoruzaPublishCommentPanelThumbnailCell> create(const ui::Rect& frame);
    const char* className() const override { return "VoruzaPublishCommentPanelThumbnailCell"; }
    static std::string identifier() { return "ThumbnailCell"; }
    [[nodiscard]] static double height();
    // The revision an offset rests on: the nearest item, T apart.
    [[nodiscard]] static std::int64_t revisionIndexForOffset(double offset);

    const std::shared_ptr<VoruzaPublishCommentPanelInternalDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<VoruzaPublishCommentPanelInternalDelegate> delegate);
    const std::shared_ptr<ui::CollectionView>& thumbnailCollectionView() const { return strip_; }

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath&) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

protected:
    friend class ui::View;
    VoruzaPublishCommentPanelThumbnailCell() = default;

private:
    void revisionCountChanged();

    std::shared_ptr<VoruzaPublishCommentPanelInternalDelegate> delegate_;
    std::shared_ptr<ui::CollectionView> strip_;
    ns::Connection countObserver_;
};
