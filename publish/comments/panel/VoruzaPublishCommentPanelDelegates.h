#pragma once

#include "publish/comments/VoruzaPublishCommentImageAsset.h"
#include "publish/comments/VoruzaPublishCommentPanelInternalDelegate.h"
#include "publish/comments/VoruzaPublishUnreadCommentsDelegate.h"

#include "model/publish/VoruzaPublishBaseModel.h"
#include "platform/foundation/objects/Error.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaPublishCommentPanel;
class VoruzaPublishComment;
class VoruzaPublishProject;
class VoruzaPublishWIPRevision;
class VoruzaPublishWorkInProgress;
namespace ui {
class View;
}

// What a comment panel's host hears; every call is optional. The host is also the unread tracker's host. The
// panel may be null when it went before the answer did.
class VoruzaPublishCommentPanelDelegate : public VoruzaPublishUnreadCommentsDelegate {
public:
    // The popover was dismissed.
    virtual void commentPanelClosed(VoruzaPublishCommentPanel*) {}
    // The popover is about to move: the host may replace the anchor.
    virtual void commentPanelWillRepositionToRect(VoruzaPublishCommentPanel*, ui::Rect& /*rect*/,
                                                  std::shared_ptr<ui::View>& /*view*/)
    {
    }
    // A post was answered: no error on success.
    virtual void commentPanelPublishedComment(VoruzaPublishCommentPanel*, const ns::ErrorPtr& /*error*/) {}
    virtual void commentPanelCommentsMarkedAsRead(VoruzaPublishCommentPanel*) {}
};

// What both comment sources keep and announce: the content id, the accent, the observable title, description,
// comments and revision count, and the three change counters. Main thread.
class VoruzaPublishCommentSource : public VoruzaPublishCommentPanelInternalDelegate {
public:
    bool hasVersionSection() const override { return hasVersionSection_; }
    ns::Value assetId() const override { return assetId_; }
    std::optional<ui::Color> accentColor() const override { return accentColor_; }
    void setAccentColor(std::optional<ui::Color> color) override { accentColor_ = std::move(color); }
    std::optional<std::string> title() const override { return title_; }
    std::optional<std::string> revisionDescription() const override { return revisionDescription_; }
    std::optional<ns::Date> creationDate() const override { return creationDate_; }
    std::optional<CommentAssets> commentAssets() const override { return commentAssets_; }
    std::int64_t revisionCount() const override { return revisionCount_; }
    std::int64_t dataState() const override { return dataState_; }
    std::int64_t commentDataState() const override { return commentDataState_; }
    std::int64_t attributeState() const override { return attributeState_; }

    // Stored unless it equals the held list; then cached under the open content and announced.
    void setCommentAssets(std::optional<CommentAssets> list);
    // Whether the list counts as the held one: the same, or equal element by element by the source's rule.
    [[nodiscard]] bool commentAssetsEqual(const std::optional<CommentAssets>& list) const;

protected:
    VoruzaPublishCommentSource(bool hasVersionSection, ns::Value contentId,
                               const std::shared_ptr<VoruzaPublishCommentPanelDelegate>& host,
                               const std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate>& tracker,
                               const std::shared_ptr<VoruzaPublishCommentPanel>& panel);

    [[nodiscard]] virtual bool sameComment(const VoruzaPublishCommentImageAsset& a,
                                           const VoruzaPublishCommentImageAsset& b) const = 0;
    virtual void cacheComments(const std::shared_ptr<std::vector<std::shared_ptr<VoruzaPublishComment>>>& comments) = 0;
    virtual void announceComments() = 0;

    void setTitle(std::optional<std::string> title) { setObservedValue("title", title_, std::move(title)); }
    void setRevisionDescription(std::optional<std::string> text)
    {
        setObservedValue("revisionDescription", revisionDescription_, std::move(text));
    }
    void setRevisionCount(std::int64_t count) { setObservedValue("revisionCount", revisionCount_, count); }
    void forgetComments() { setObservedValue("commentAssets", commentAssets_, std::nullopt); }
    void forgetContent() { assetId_ = ns::Value(); }
    void raiseDataState() { setObservedValue("dataState", dataState_, dataState_ + 1); }
    void raiseCommentDataState() { setObservedValue("commentDataState", commentDataState_, commentDataState_ + 1); }
    void raiseAttributeState() { setObservedValue("attributeState", attributeState_, attributeState_ + 1); }
    // The answer of a post, to the host with the panel.
    void tellPublished(const ns::ErrorPtr& error) const;
    void tellMarkedAsRead() const;
    void tellDeleted(const ns::Value& contentId) const;
    // A comment the network did not take goes back to the panel's field.
    void giveBack(const std::string& text) const;
    // The comments of a reply, as assets in its order.
    static CommentAssets assetsOf(const std::vector<VoruzaPublishModelPtr>* models);
    static std::optional<CommentAssets>
    assetsOf(const std::shared_ptr<std::vector<std::shared_ptr<VoruzaPublishComment>>>& cached);
    static ns::DictionaryPtr wholeThread();

    void setCreationDate(std::optional<ns::Date> date) { creationDate_ = std::move(date); }

    std::weak_ptr<VoruzaPublishCommentPanelDelegate> host_;
    std::weak_ptr<VoruzaPublishUnreadCommentsInternalDelegate> tracker_;
    std::weak_ptr<VoruzaPublishCommentPanel> panel_;

private:
    bool hasVersionSection_;
    ns::Value assetId_;
    std::optional<ui::Color> accentColor_;
    std::optional<std::string> title_;
    std::optional<std::string> revisionDescription_;
    std::optional<ns::Date> creationDate_;
    std::optional<CommentAssets> commentAssets_;
    std::int64_t revisionCount_ = 0;
    std::int64_t dataState_ = 0;
    std::int64_t commentDataState_ = 0;
    std::int64_t attributeState_ = 0;
};

// The comments of one published project, its view, appreciation and comment counts and its unread count.
class VoruzaPublishProjectCommentPanelDelegate : public VoruzaPublishCommentSource {
public:
    static std::shared_ptr<VoruzaPublishProjectCommentPanelDelegate>
    initWithProjectId(const ns::Value& projectId, const std::shared_ptr<VoruzaPublishCommentPanelDelegate>& host,
                      const std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate>& tracker,
                      const std::shared_ptr<VoruzaPublishCommentPanel>& panel);

    void viewWillAppear() override;
    void viewWillDisappear() override;
    std::int64_t headerAttributeValueFromIndexPath(const ns::IndexPath& indexPath) override;
    VoruzaPublishCellClass headerCellClassFromIndexPath(const ns::IndexPath& indexPath) override;
    void setRevisionIndex(std::int64_t) override {}
    std::shared_ptr<VoruzaPublishImageAssetProtocol> imageAssetFromRevisionIndex(std::int64_t) override
    {
        return nullptr;
    }
    void publishComment(const std::string& comment) override;
    void updateComments() override;

    const std::shared_ptr<VoruzaPublishProject>& project() const { return project_; }
    void setProject(const std::shared_ptr<VoruzaPublishProject>& project);
    void updateProject(const ns::Value& projectId);
    void updateCommentAssets(const ns::Value& projectId);
    void updateProjectAttributes(const ns::Value& projectId);
    void markAllProjectCommentsAsRead(const ns::Value& projectId);
    void updateUnreadPublishedProjectCommentCount();
    void checkForAssetDeleted(const ns::ErrorPtr& error, const ns::Value& projectId);

protected:
    using VoruzaPublishCommentSource::VoruzaPublishCommentSource;
    bool sameComment(const VoruzaPublishCommentImageAsset& a, const VoruzaPublishCommentImageAsset& b) const override;
    void cacheComments(const std::shared_ptr<std::vector<std::shared_ptr<VoruzaPublishComment>>>& comments) override;
    void announceComments() override { raiseCommentDataState(); }

private:
    // The count of that project; the close's refetch names the project it marked, which is forgotten by then.
    void updateUnreadCount(const ns::Value& projectId);

    std::shared_ptr<VoruzaPublishProject> project_;
};

// The revisions of one work in progress, the open revision's description, date and comments, the work's view,
// revision and comment counts, and the unread counts of the work and of the open revision.
class VoruzaPublishWipCommentPanelDelegate : public VoruzaPublishCommentSource {
public:
    static std::shared_ptr<VoruzaPublishWipCommentPanelDelegate>
    initWithWorkInProgressId(const ns::Value& workInProgressId,
                             const std::shared_ptr<VoruzaPublishCommentPanelDelegate>& host,
                             const std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate>& tracker,
                             const std::shared_ptr<VoruzaPublishCommentPanel>& panel);

    void viewWillAppear() override;
    void viewWillDisappear() override;
    std::int64_t headerAttributeValueFromIndexPath(const ns::IndexPath& indexPath) override;
    VoruzaPublishCellClass headerCellClassFromIndexPath(const ns::IndexPath& indexPath) override;
    // Marks the open revision read, opens that one and loads its comments; -1 closes without marking.
    void setRevisionIndex(std::int64_t index) override;
    std::shared_ptr<VoruzaPublishImageAssetProtocol> imageAssetFromRevisionIndex(std::int64_t index) override;
    void publishComment(const std::string& comment) override;
    void updateComments() override { updateWipRevision(); }

    const std::shared_ptr<VoruzaPublishWorkInProgress>& wip() const { return wip_; }
    void setWip(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip);
    std::int64_t revisionIndex() const { return revisionIndex_; }
    const std::vector<std::shared_ptr<VoruzaPublishWipRevisionImageAsset>>& wipRevisions() const
    {
        return wipRevisions_;
    }
    void updateWip(const ns::Value& workInProgressId);
    [[nodiscard]] std::shared_ptr<VoruzaPublishWIPRevision> wipRevision() const;
    void updateWipRevision();
    void updateUnreadWipCommentCount();
    void updateWipAttributes();
    void markAllWipRevisionCommentsAsRead(const ns::Value& revisionId, const ns::Value& workInProgressId);
    void markOpenRevisionCommentsAsRead();
    void checkForAssetDeleted(const ns::ErrorPtr& error);

protected:
    using VoruzaPublishCommentSource::VoruzaPublishCommentSource;
    bool sameComment(const VoruzaPublishCommentImageAsset& a, const VoruzaPublishCommentImageAsset& b) const override;
    void cacheComments(const std::shared_ptr<std::vector<std::shared_ptr<VoruzaPublishComment>>>& comments) override;
    void announceComments() override
    {
        raiseDataState();
        raiseCommentDataState();
    }

private:
    [[nodiscard]] ns::Value wipId() const;

    std::shared_ptr<VoruzaPublishWorkInProgress> wip_;
    std::int64_t revisionIndex_ = -1;
    std::vector<std::shared_ptr<VoruzaPublishWipRevisionImageAsset>> wipRevisions_;
};
