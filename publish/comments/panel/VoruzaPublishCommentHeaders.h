#pragma once

#include "publish/comments/VoruzaPublishCommentPanelInternalDelegate.h"
#include "publish/comments/panel/VoruzaPublishCommentCells.h"

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The comments section's header while it has none: a divider, the class's message and grey rows of an empty thread
// down to the bottom edge. Laid out again for each new size, as the panel sizes it to fill what is left.
class VoruzaPublishCommentEmptyHeader : public ui::CollectionReusableView {
public:
    const char* className() const override { return "VoruzaPublishCommentEmptyHeader"; }
    static std::string identifier() { return {}; }
    [[nodiscard]] static cg::TextAttributes messageFontAttributes();
    [[nodiscard]] virtual std::string message() const { return {}; }
    void setFrame(const ui::Rect& frame) override;

    const std::shared_ptr<ui::Label>& messageLabel() const { return message_; }
    // The empty thread's grey rows, top to bottom.
    const std::vector<std::shared_ptr<ui::ImageView>>& emptyComments() const { return rows_; }
    // Copies of the placeholder row from `startingAt` + 20 down, each one image and 20 points below the last, while
    // they end above `height`.
    void createEmptyComments(double height, double startingAt);

protected:
    friend class ui::View;
    VoruzaPublishCommentEmptyHeader() = default;
    template <class Header> static std::shared_ptr<Header> made(const ui::Rect& frame)
    {
        auto header = make<Header>();
        header->setFrame(frame);
        return header;
    }

private:
    void build();
    void createDivider(double width);
    // The message's bottom edge.
    double createMessage(double width);

    ui::Size builtFor_{-1, -1};
    std::shared_ptr<ui::View> divider_;
    std::shared_ptr<ui::Label> message_;
    std::vector<std::shared_ptr<ui::ImageView>> rows_;
};

class VoruzaPublishCommentProjectEmptyHeader : public VoruzaPublishCommentEmptyHeader {
public:
    static std::shared_ptr<VoruzaPublishCommentProjectEmptyHeader> create(const ui::Rect& frame = {})
    {
        return made<VoruzaPublishCommentProjectEmptyHeader>(frame);
    }
    const char* className() const override { return "VoruzaPublishCommentProjectEmptyHeader"; }
    static std::string identifier() { return "CommentProjectEmptyHeader"; }
    std::string message() const override;

protected:
    friend class ui::View;
    VoruzaPublishCommentProjectEmptyHeader() = default;
};

class VoruzaPublishCommentWIPEmptyHeader : public VoruzaPublishCommentEmptyHeader {
public:
    static std::shared_ptr<VoruzaPublishCommentWIPEmptyHeader> create(const ui::Rect& frame = {})
    {
        return made<VoruzaPublishCommentWIPEmptyHeader>(frame);
    }
    const char* className() const override { return "VoruzaPublishCommentWIPEmptyHeader"; }
    static std::string identifier() { return "CommentWIPEmptyHeader"; }
    std::string message() const override;

protected:
    friend class ui::View;
    VoruzaPublishCommentWIPEmptyHeader() = default;
};

// The line over the first comment.
class VoruzaPublishCommentDividerHeader : public ui::CollectionReusableView {
public:
    static std::shared_ptr<VoruzaPublishCommentDividerHeader> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaPublishCommentDividerHeader"; }
    static std::string identifier() { return "CommentDividerHeader"; }

protected:
    friend class ui::View;
    VoruzaPublishCommentDividerHeader() = default;
};

// One count of the title: the class's icon and the number, ungrouped.
class VoruzaPublishAttributeCountCell : public VoruzaPublishCommentPanelCellBase {
public:
    const char* className() const override { return "VoruzaPublishAttributeCountCell"; }
    [[nodiscard]] static cg::TextAttributes countLabelFontAttributes();
    // The icon, the gap and the digits.
    [[nodiscard]] static double widthForCount(const std::string& iconImageName, std::int64_t count);
    [[nodiscard]] virtual std::string cellIdentifier() const { return {}; }
    [[nodiscard]] virtual std::string iconName() const { return {}; }

    std::int64_t count() const { return count_; }
    void setCount(std::int64_t count);
    const std::shared_ptr<ui::Label>& countLabel() const { return label_; }
    const std::shared_ptr<ui::ImageView>& iconView() const { return icon_; }

protected:
    friend class ui::View;
    VoruzaPublishAttributeCountCell() = default;
    template <class Cell> static std::shared_ptr<Cell> made(const ui::Rect& frame)
    {
        auto cell = make<Cell>();
        cell->setUpCount(frame);
        return cell;
    }

private:
    void setUpCount(const ui::Rect& frame);

    std::int64_t count_ = 0;
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::Label> label_;
};

#define VORUZA_PUBLISH_COUNT_CELL(Class, Identifier, Icon)                                                             \
    class Class : public VoruzaPublishAttributeCountCell {                                                             \
    public:                                                                                                            \
        static std::shared_ptr<Class> create(const ui::Rect& frame = {0, 0, 0, 16}) { return made<Class>(frame); }     \
        const char* className() const override { return #Class; }                                                      \
        static std::string identifier() { return Identifier; }                                                         \
        static std::string iconImageName() { return Icon; }                                                            \
        static double widthForCount(std::int64_t count)                                                                \
        {                                                                                                              \
            return VoruzaPublishAttributeCountCell::widthForCount(Icon, count);                                        \
        }                                                                                                              \
        std::string cellIdentifier() const override { return Identifier; }                                             \
        std::string iconName() const override { return Icon; }                                                         \
        static VoruzaPublishCellClass cellClass()                                                                      \
        {                                                                                                              \
            return {#Class, [] { return std::static_pointer_cast<ui::CollectionViewCell>(create()); }};                \
        }                                                                                                              \
                                                                                                                       \
    protected:                                                                                                         \
        friend class ui::View;                                                                                         \
        Class() = default;                                                                                             \
    };

VORUZA_PUBLISH_COUNT_CELL(VoruzaPublishViewCountCell, "ViewCountCell", "stats_views")
VORUZA_PUBLISH_COUNT_CELL(VoruzaPublishCommentCountCell, "CommentCountCell", "stats_comments")
VORUZA_PUBLISH_COUNT_CELL(VoruzaPublishRevisionCountCell, "RevisionCountCell", "stats_revisions")
VORUZA_PUBLISH_COUNT_CELL(VoruzaPublishAppreciationCountCell, "AppreciationCountCell", "stats_likes")
#undef VORUZA_PUBLISH_COUNT_CELL

// The panel's title with its three counts under it; hidden until the first title, then faded in.
class VoruzaPublishCommentPanelTitle : public ui::View,
                                       public ui::CollectionViewDataSource,
                                       public ui::CollectionViewDelegateFlowLayout {
public:
    static std::shared_ptr<VoruzaPublishCommentPanelTitle>
    initWithFrame(const ui::Rect& frame, std::shared_ptr<VoruzaPublishCommentPanelInternalDelegate> delegate);
    const char* className() const override { return "VoruzaPublishCommentPanelTitle"; }
    [[nodiscard]] static cg::TextAttributes titleFontAttributes();
    void updateTitle();

    const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
    const std::shared_ptr<ui::CollectionView>& headerCollectionView() const { return counts_; }

    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 3; }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return 1; }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath&) override;

protected:
    friend class ui::View;
    VoruzaPublishCommentPanelTitle() = default;

private:
    std::shared_ptr<VoruzaPublishCommentPanelInternalDelegate> delegate_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::CollectionView> counts_;
    std::vector<ns::Connection> observers_;
};
