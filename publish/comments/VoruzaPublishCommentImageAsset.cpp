/*
 * Wraps comments and work-in-progress revisions as image assets that carry an id and a thumbnail
 * address. The list builders call the single-item builders once per entry, and missing data leaves
 * fields unset instead of dropping the entry.
 */
#include "publish/comments/VoruzaPublishCommentImageAsset.h"

#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"

std::shared_ptr<VoruzaPublishCommentImageAsset>
VoruzaPublishCommentImageAsset::createWithVoruzaPublishComment(const std::shared_ptr<VoruzaPublishComment>& comment)
{
    // A null comment, or one without a user, still yields an asset; its id and thumbnail just stay
    // unset.
    auto asset = std::make_shared<VoruzaPublishCommentImageAsset>();
    asset->comment_ = comment;
    if (comment && comment->user) {
        if (!comment->user->uniqueID.isNull())
            asset->assetId_ = comment->user->uniqueID.description();
        asset->thumbURL_ = comment->user->avatarURL;
    }
    return asset;
}

std::vector<std::shared_ptr<VoruzaPublishCommentImageAsset>> VoruzaPublishCommentImageAsset::createCommentsWithArray(
    const std::vector<std::shared_ptr<VoruzaPublishComment>>* comments)
{
    std::vector<std::shared_ptr<VoruzaPublishCommentImageAsset>> assets;
    if (!comments)
        return assets;
    assets.reserve(comments->size());
    // Null entries are not skipped, so the asset at index i stands for the comment at index i.
    for (const auto& comment : *comments)
        assets.push_back(createWithVoruzaPublishComment(comment));
    return assets;
}

std::shared_ptr<VoruzaPublishWipRevisionImageAsset> VoruzaPublishWipRevisionImageAsset::createWithVoruzaWipRevision(
    const std::shared_ptr<VoruzaPublishWIPRevision>& revision)
{
    auto asset = std::make_shared<VoruzaPublishWipRevisionImageAsset>();
    if (!revision)
        return asset;
    if (!revision->revisionId.isNull())
        asset->assetId_ = revision->revisionId.description();
    // Filled apart from the id, so a revision without a thumbnail path keeps its id.
    if (auto thumbnail = revision->thumbnail(); thumbnail && thumbnail->path)
        asset->thumbURL_ = ns::URL::URLWithString(*thumbnail->path);
    return asset;
}

std::optional<std::vector<std::shared_ptr<VoruzaPublishWipRevisionImageAsset>>>
VoruzaPublishWipRevisionImageAsset::createRevisionsWithWip(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip)
{
    // No work gives nullopt, while work without revisions gives an empty vector, so callers can
    // tell the two apart.
    if (!wip)
        return std::nullopt;
    std::vector<std::shared_ptr<VoruzaPublishWipRevisionImageAsset>> assets;
    assets.reserve(wip->revisions.size());
    for (const auto& revision : wip->revisions)
        assets.push_back(createWithVoruzaWipRevision(revision));
    return assets;
}
