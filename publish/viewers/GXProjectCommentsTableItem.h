#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/lists/TextView.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/kit/GXLongPressLinkTextView.h"
#include "publish/kit/GXTableItem.h"
#include "publish/kit/GXTableViewCell.h"
#include "publish/kit/images/GXAvatarView.h"
#include "publish/viewers/VoruzaPublishProjectModules.h"

#include <memory>
#include <string>

namespace ns {
class DateFormatter;
}
namespace ui {
class Label;
class TableView;
} // namespace ui

// One comment of a viewer's thread.
class GXProjectCommentsTableItem : public GXTableItem {
public:
    static std::shared_ptr<GXProjectCommentsTableItem> itemWithComment(std::shared_ptr<VoruzaPublishComment> comment);

    std::shared_ptr<VoruzaPublishComment> comment;
    bool isOwnerComment() const { return ownerComment; }
    bool ownerComment = false;
    // Used on the pad only; set by the viewer before each height query and each fill.
    double commentHMargin = 0;
};

// A grey skeleton row that an empty thread shows in place of comments.
class GXProjectMockCommentsTableItem : public GXTableItem {
public:
    static std::shared_ptr<GXProjectMockCommentsTableItem> create()
    {
        return std::make_shared<GXProjectMockCommentsTableItem>();
    }
    double commentHMargin = 0;
};

// Who hears a comment row's taps: the avatar and the name, tapped links and long-pressed ones.
class GXProjectCommentsCellDelegate : public GXAvatarViewDelegate, public GXLongPressLinkTextViewDelegate {
public:
    // False leaves tapped links to the system.
    virtual bool implementsOpenWebURL() const { return false; }
    virtual void openWebURL(const std::string& /*url*/) {}
    virtual bool implementsLongPressedOnLink() const { return false; }
    void textViewLongPressedOnLinkWithURL(GXLongPressLinkTextView&, const std::string&, ui::Rect) override {}
};

// The one formatter of every comment date, made on first use with the current locale and the kit's format.
[[nodiscard]] ns::DateFormatter& GXProjectCommentsDateFormatter();

// A comment: the author's round avatar, the name in bold, the text with its links and the date, under a hairline.
class GXProjectCommentsTableItemCell : public GXTableViewCell,
                                       public ui::TextViewDelegate,
                                       public GXLongPressLinkTextViewDelegate,
                                       public GXAvatarViewDelegate {
public:
    static std::shared_ptr<GXProjectCommentsTableItemCell> create(ui::TableViewCellStyle style,
                                                                  const std::string& reuseIdentifier);
    const char* className() const override { return "GXProjectCommentsTableItemCell"; }

    static double tableViewRowHeightForObject(ui::TableView& tableView, const GXRowObject& object);
    [[nodiscard]] static cg::TextAttributes commentTextAttributes();
    [[nodiscard]] static cg::TextAttributes commentEditingTextAttributes();
    [[nodiscard]] static cg::Color separatorColor();

    const std::shared_ptr<GXAvatarView>& avatar();
    const std::shared_ptr<ui::Label>& userLabel();
    const std::shared_ptr<GXLongPressLinkTextView>& commentLabel();
    const std::shared_ptr<ui::Label>& timestampLabel();
    // On the cell itself, not its content view: whoever fades a row's content fades this too.
    const std::shared_ptr<ui::View>& topDiv();
    const std::shared_ptr<ui::View>& ownerBgView();

    std::shared_ptr<GXProjectCommentsCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GXProjectCommentsCellDelegate> delegate) { delegate_ = std::move(delegate); }

    void layoutSubviews() override;
    void setEditing(bool editing, bool animated) override;
    void prepareForReuse() override;

    void didTapAvatarView(GXAvatarView& view) override;
    bool textViewShouldInteractWithURL(ui::TextView&, const std::string& url, cg::TextRange range) override;
    void textViewLongPressedOnLinkWithURL(GXLongPressLinkTextView& textView, const std::string& url,
                                          ui::Rect frame) override;

protected:
    friend class ui::View;
    GXProjectCommentsTableItemCell() = default;
    void itemDidChange() override;

private:
    void openProfile();
    std::shared_ptr<GXProjectCommentsTableItem> commentItem() const;

    std::shared_ptr<GXAvatarView> avatar_;
    std::shared_ptr<ui::Label> userLabel_;
    std::shared_ptr<GXLongPressLinkTextView> commentLabel_;
    std::shared_ptr<ui::Label> timestampLabel_;
    std::shared_ptr<ui::View> topDiv_;
    std::shared_ptr<ui::View> ownerBgView_;
    std::weak_ptr<GXProjectCommentsCellDelegate> delegate_;
};

// The skeleton of a comment: a square and three bars.
class GXProjectMockCommentsTableItemCell : public GXTableViewCell {
public:
    static std::shared_ptr<GXProjectMockCommentsTableItemCell> create(ui::TableViewCellStyle style,
                                                                      const std::string& reuseIdentifier);
    const char* className() const override { return "GXProjectMockCommentsTableItemCell"; }
    static double tableViewRowHeightForObject(ui::TableView&, const GXRowObject&) { return 63; }

    std::shared_ptr<ui::View> mockCommentAvatarView, mockCommentLine1, mockCommentLine2, mockCommentLine3;

    void layoutSubviews() override;

protected:
    friend class ui::View;
    GXProjectMockCommentsTableItemCell() = default;
};
