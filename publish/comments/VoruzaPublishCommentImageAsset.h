#pragma once

#include "publish/comments/VoruzaPublishImageAssetProtocol.h"

#include <memory>
#include <vector>

class VoruzaPublishComment;
class VoruzaPublishWIPRevision;
class VoruzaPublishWorkInProgress;

// A comment, pictured by its author's avatar.
class VoruzaPublishCommentImageAsset : public VoruzaPublishImageAssetProtocol {
public:
    // The author's id as its decimal text and the author's largest avatar.
    static std::shared_ptr<VoruzaPublishCommentImageAsset>
    createWithVoruzaPublishComment(const std::shared_ptr<VoruzaPublishComment>& comment);
    // One asset per comment, in order; none gives an empty list.
    static std::vector<std::shared_ptr<VoruzaPublishCommentImageAsset>>
    createCommentsWithArray(const std::vector<std::shared_ptr<VoruzaPublishComment>>* comments);

    std::optional<std::string> assetId() const override { return assetId_; }
    std::int32_t imageAssetType() const override { return imageAssetType_; }
    std::optional<ns::URL> thumbURL() const override { return thumbURL_; }
    std::optional<ns::URL> previewURL() const override { return std::nullopt; }
    const std::shared_ptr<VoruzaPublishComment>& comment() const { return comment_; }

private:
    std::shared_ptr<VoruzaPublishComment> comment_;
    std::optional<std::string> assetId_;
    std::int32_t imageAssetType_ = std::int32_t(VoruzaPublishImageAssetType::NetworkAsset);
    std::optional<ns::URL> thumbURL_;
};

// A revision of a work in progress, pictured by its widest, then tallest, thumbnail.
class VoruzaPublishWipRevisionImageAsset : public VoruzaPublishImageAssetProtocol {
public:
    static std::shared_ptr<VoruzaPublishWipRevisionImageAsset>
    createWithVoruzaWipRevision(const std::shared_ptr<VoruzaPublishWIPRevision>& revision);
    // One asset per revision, newest first as the work keeps them; none for no work.
    static std::optional<std::vector<std::shared_ptr<VoruzaPublishWipRevisionImageAsset>>>
    createRevisionsWithWip(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip);

    std::optional<std::string> assetId() const override { return assetId_; }
    std::int32_t imageAssetType() const override { return imageAssetType_; }
    std::optional<ns::URL> thumbURL() const override { return thumbURL_; }
    std::optional<ns::URL> previewURL() const override { return std::nullopt; }

private:
    std::optional<std::string> assetId_;
    std::int32_t imageAssetType_ = std::int32_t(VoruzaPublishImageAssetType::NetworkAsset);
    std::optional<ns::URL> thumbURL_;
};
