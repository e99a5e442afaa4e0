/*
 * Builds and sends the requests for works in progress, their revisions and the comments on those
 * revisions. Reads use makeCall with the key and model to expect, changes and deletions use
 * flagCall and answer with a flag, and the two posts that carry a picture go through sendUpload.
 * Paths below a work are filled from the outside in: the work's ID, then the revision's, then the
 * comment's. The methods do not take their arguments in that order throughout, and as all IDs are
 * ns::Value the compiler cannot catch a swap.
 */
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"

using namespace voruza_publish_calls;

// Reads an array under "wips" without requiring sign-in. postWipWithData posts to the same path.
void VoruzaPublishWorkInProgress::wipsSearchWithParams(const ns::DictionaryPtr& params,
                                                       VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("GET", VoruzaPublishAPIWIPs, VoruzaPublishReplyShape::Array, "wips",
                                             VoruzaPublishMappingOf<VoruzaPublishWorkInProgress>(),
                                             VoruzaPublishSignIn::NotRequired, params),
                                    std::move(completion));
}

// Shorthand for a lookup without the creative index; the request itself is built in the overload
// below.
void VoruzaPublishWorkInProgress::wipWithId(const ns::Value& wipId, VoruzaPublishCompletion completion)
{
    wipWithId(wipId, VoruzaPublishProject::CreativeIndex::No, std::move(completion));
}

void VoruzaPublishWorkInProgress::wipWithId(const ns::Value& wipId, VoruzaPublishProject::CreativeIndex creativeIndex,
                                            VoruzaPublishCompletion completion)
{
    // Null when the index is not wanted, so the query has no "talent" entry. The value is a number
    // here, while the user lookup sends it as text.
    auto parameters = creativeIndex == VoruzaPublishProject::CreativeIndex::Yes
                          ? ns::Dictionary::create({{"talent", ns::Value(1)}})
                          : nullptr;
    VoruzaPublishAPIClient::request(
        makeCall("GET", pathFor(VoruzaPublishAPIWIP, {wipId}), VoruzaPublishReplyShape::Object, "wip",
                 VoruzaPublishMappingOf<VoruzaPublishWorkInProgress>(), VoruzaPublishSignIn::NotRequired, parameters),
        std::move(completion));
}

// Takes the revision first and the work second, but the path needs the work first, so the two are
// turned round when it is filled. With revision 20 of work 2 the path gets {2, 20}.
void VoruzaPublishWorkInProgress::wipRevisionWithId(const ns::Value& revisionId, const ns::Value& wipId,
                                                    VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("GET", pathFor(VoruzaPublishAPIWIPRevision, {wipId, revisionId}),
                                             VoruzaPublishReplyShape::Object, "revision",
                                             VoruzaPublishMappingOf<VoruzaPublishWIPRevision>()),
                                    std::move(completion));
}

void VoruzaPublishWorkInProgress::commentsForWipRevisionWithId(const ns::Value& revisionId, const ns::Value& wipId,
                                                               const ns::Value& page, const ns::DictionaryPtr& params,
                                                               VoruzaPublishCompletion completion)
{
    // A copy, since the page is about to be written into it and the caller's dictionary must not
    // change. The result is used at once without a null test, so copyOf has to give a dictionary
    // even when params is null.
    auto parameters = copyOf(params);
    // Written after the copy, so the page argument wins over a "page" that params already holds.
    parameters->setObject(page, "page");
    VoruzaPublishAPIClient::request(makeCall("GET", pathFor(VoruzaPublishAPIWIPRevisionComments, {wipId, revisionId}),
                                             VoruzaPublishReplyShape::Array, "comments",
                                             VoruzaPublishMappingOf<VoruzaPublishComment>(),
                                             VoruzaPublishSignIn::NotRequired, parameters),
                                    std::move(completion));
}

// Creates a work from image data. Sign-in is required, and the params go out as a copy, so later
// changes to the caller's dictionary do not reach the upload.
void VoruzaPublishWorkInProgress::postWipWithData(const ns::Data& data, const ns::DictionaryPtr& params,
                                                  VoruzaPublishUploadProgress progress,
                                                  VoruzaPublishCompletion completion)
{
    // The key is checked: a reply without "wip" is unsuccessful with the reply kept.
    sendUpload(makeCall("POST", VoruzaPublishAPIWIPs, VoruzaPublishReplyShape::Object, "wip",
                        VoruzaPublishMappingOf<VoruzaPublishWorkInProgress>(), VoruzaPublishSignIn::Required,
                        copyOf(params)),
               data, std::move(progress), std::move(completion));
}

// Adds a revision by posting to the path of the existing work, whereas a new work is posted to the
// path of the whole list. The reply is read under "revision" and gives a VoruzaPublishWIPRevision,
// not the work.
void VoruzaPublishWorkInProgress::postWipRevisionForWipWithId(const ns::Value& wipId, const ns::Data& data,
                                                              const ns::DictionaryPtr& params,
                                                              VoruzaPublishUploadProgress progress,
                                                              VoruzaPublishCompletion completion)
{
    auto parameters = copyOf(params);
    // Replaces any title in params: a caller passing "title": "Second draft" still sends "rev". It
    // is set on the copy, so the caller's own title survives.
    parameters->setObject(ns::Value("rev"), "title");
    sendUpload(makeCall("POST", pathFor(VoruzaPublishAPIWIP, {wipId}), VoruzaPublishReplyShape::Object, "revision",
                        VoruzaPublishMappingOf<VoruzaPublishWIPRevision>(), VoruzaPublishSignIn::Required, parameters),
               data, std::move(progress), std::move(completion));
}

// PUT on the work's path with the changed fields. The result is the Boolean under "valid", and
// success follows flagCall's own rule, not the widened one that the follow requests use.
void VoruzaPublishWorkInProgress::updateWipWithId(const ns::Value& wipId, const ns::DictionaryPtr& params,
                                                  VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(
        flagCall("PUT", pathFor(VoruzaPublishAPIWIP, {wipId}), "valid", VoruzaPublishFlagResult::Boolean, params),
        std::move(completion));
}

// Takes the work first and the revision second, the reverse of wipRevisionWithId and
// deleteRevisionWithId. Check the order when changing a call from one to another.
void VoruzaPublishWorkInProgress::updateRevisionWithWipId(const ns::Value& wipId, const ns::Value& revisionId,
                                                          const ns::DictionaryPtr& params,
                                                          VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("PUT", pathFor(VoruzaPublishAPIWIPRevision, {wipId, revisionId}), "valid",
                                             VoruzaPublishFlagResult::Boolean, params),
                                    std::move(completion));
}

// Posts to the path that commentsForWipRevisionWithId reads. The text is the only parameter, and
// the answer is a flag, so the new comment has to be fetched to be seen as a model.
void VoruzaPublishWorkInProgress::postComment(const std::string& comment, const ns::Value& wipId,
                                              const ns::Value& revisionId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("POST", pathFor(VoruzaPublishAPIWIPRevisionComments, {wipId, revisionId}),
                                             "valid", VoruzaPublishFlagResult::Boolean,
                                             ns::Dictionary::create({{"comment", ns::Value(comment)}})),
                                    std::move(completion));
}

// The comment's ID comes first among the arguments but last in the path, since a comment is
// addressed through its work and revision. The deletions name no key or result kind and use
// flagCall's defaults.
void VoruzaPublishWorkInProgress::deleteCommentWithId(const ns::Value& commentId, const ns::Value& wipId,
                                                      const ns::Value& revisionId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(
        flagCall("DELETE", pathFor(VoruzaPublishAPIWIPRevisionComment, {wipId, revisionId, commentId})),
        std::move(completion));
}

// Removes the work itself: the same path as wipWithId and updateWipWithId, told apart by the
// method.
void VoruzaPublishWorkInProgress::deleteWipWithId(const ns::Value& wipId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("DELETE", pathFor(VoruzaPublishAPIWIP, {wipId})), std::move(completion));
}

// Uses the path of wipRevisionWithId with DELETE, and needs the same turning round of its two IDs.
void VoruzaPublishWorkInProgress::deleteRevisionWithId(const ns::Value& revisionId, const ns::Value& wipId,
                                                       VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("DELETE", pathFor(VoruzaPublishAPIWIPRevision, {wipId, revisionId})),
                                    std::move(completion));
}
