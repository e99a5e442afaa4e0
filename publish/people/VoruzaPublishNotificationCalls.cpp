/*
 * Builds the network requests of the notification feed and of comment notifications, and passes
 * their answers to the caller's completion. Lists, counts and marking read each go through one
 * small sender that fixes the HTTP method, the reply key and the mapping, so the public methods
 * mostly choose a path and parameters. Reading a list and marking it read use the same path and
 * differ only in GET and DELETE. The feed alone has a second step: after a successful reply it
 * fetches project covers for the talent-search candidates, writes them into the same model objects
 * and only then answers. No state outlives a call except what the callbacks capture.
 */
#include "publish/people/VoruzaPublishNotification.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/people/VoruzaPublishPeopleCalls.h"

#include <cstddef>

using namespace voruza_publish_calls;

namespace {

// Only a time after 1970 pages back; 0 or below asks for the newest.
ns::DictionaryPtr offsetParameters(double time)
{
    // A time of 0 gives an empty dictionary, not a null one; a time of 1500 gives one entry,
    // offset_ts = 1500.
    auto params = ns::Dictionary::create();
    if (time > 0)
        params->setObject(ns::Value(time), "offset_ts");
    return params;
}

// The count as the reply gives it: a number, or a string left as it is.
VoruzaPublishMapping countMapping()
{
    // Any other kind of value, null included, maps to an empty result and not to a count of 0, so
    // a caller can tell "no count" from "nothing unread".
    return [](const ns::Value& count) {
        return count.isNumber() || count.isString() ? VoruzaPublishResult(count) : VoruzaPublishResult();
    };
}

// The path is optional because it may come straight from pathFor; it is handed on unchecked.
void sendList(std::optional<std::string> path, ns::DictionaryPtr params, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("GET", std::move(path), VoruzaPublishReplyShape::Array, "notifications",
                                             VoruzaPublishMappingOf<VoruzaPublishNotification>(),
                                             VoruzaPublishSignIn::Required, std::move(params)),
                                    std::move(completion));
}

// Callers whose path already names the content pass null parameters; only the feed's count carries
// an action set.
void sendCount(std::optional<std::string> path, ns::DictionaryPtr params, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("GET", std::move(path), VoruzaPublishReplyShape::Object, "count",
                                             countMapping(), VoruzaPublishSignIn::Required, std::move(params)),
                                    std::move(completion));
}

// Successful exactly when "valid" is 1, with no result.
void sendMarkRead(std::optional<std::string> path, ns::DictionaryPtr params, VoruzaPublishCompletion completion)
{
    // The reply is read as a flag and not mapped to a model, so callers learn the outcome from the
    // response's success alone.
    VoruzaPublishAPIClient::request(
        flagCall("DELETE", std::move(path), "valid", VoruzaPublishFlagResult::None, std::move(params)),
        std::move(completion));
}

// Both callers turn away a null action set before they get here, since this function does not
// check for one.
ns::DictionaryPtr actionSetParameters(const ns::Value& actionSet)
{
    auto params = ns::Dictionary::create();
    params->setObject(actionSet, "action_set");
    return params;
}

// A result without models gives an empty list, and models of another type are dropped. The feed's
// cover step then still completes, because an empty list is answered at once.
std::vector<std::shared_ptr<VoruzaPublishNotification>> notificationsOf(const VoruzaPublishResult& result)
{
    std::vector<std::shared_ptr<VoruzaPublishNotification>> list;
    if (const auto* models = result.models())
        for (const auto& model : *models)
            if (auto notice = std::dynamic_pointer_cast<VoruzaPublishNotification>(model))
                list.push_back(notice);
    return list;
}

} // namespace

void VoruzaPublishNotification::notificationsBeforeTime(double time, const ns::Value& actionSet, bool markAllRead,
                                                        const ns::DictionaryPtr& params,
                                                        VoruzaPublishCompletion completion)
{
    // Checked before the parameters are built, so nothing is sent and the completion hears of the
    // missing argument instead.
    if (actionSet.isNull()) {
        voruza_people_calls::missingArgument(completion, "action set");
        return;
    }
    // The entries below go into a copy, so the caller's dictionary stays unchanged, and they win
    // over entries of the same name. With offset_ts = 5 in params, a time of 9 sends 9, while a
    // time of 0 leaves the 5 in place.
    auto sent = copyOf(params);
    sent->setObject(actionSet, "action_set");
    if (time > 0)
        sent->setObject(ns::Value(time), "offset_ts");
    if (markAllRead)
        sent->setObject(ns::Value(1), "clear_notifications");
    // Stays empty when the caller gave no completion: the list request still goes out, but no
    // covers are fetched and no empty function is ever called.
    VoruzaPublishCompletion withCovers;
    if (completion)
        withCovers = [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // A failed response goes on unchanged, without the cover step.
            if (!response->successful) {
                completion(response);
                return;
            }
            // The same list goes on, its candidates now carrying their covers.
            addCoverImagesForNotifications(notificationsOf(response->result), 4, [completion, response] {
                // The captured response keeps the notifications alive until the last cover answer.
                // Covers are written into those shared objects, so the result can be passed on as
                // it is. Success is fixed to true because failures have already returned above.
                completion(VoruzaPublishNetworkResponse::responseWithSuccess(
                    true, response->result, response->operation, response->responseObject, nullptr));
            });
        };
    sendList(VoruzaPublishAPINotifications, std::move(sent), std::move(withCovers));
}

void VoruzaPublishNotification::numUnreadNotificationsForActionSet(const ns::Value& actionSet,
                                                                   VoruzaPublishCompletion completion)
{
    if (actionSet.isNull()) {
        voruza_people_calls::missingArgument(completion, "action set");
        return;
    }
    sendCount(VoruzaPublishAPINotificationsUnreadCount, actionSetParameters(actionSet), std::move(completion));
}

void VoruzaPublishNotification::notificationWithId(const ns::Value& notificationId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(
        makeCall("GET", pathFor(VoruzaPublishAPINotification, {notificationId}), VoruzaPublishReplyShape::Object,
                 "notification", VoruzaPublishMappingOf<VoruzaPublishNotification>(), VoruzaPublishSignIn::Required),
        std::move(completion));
}

void VoruzaPublishNotification::markNotificationReadWithId(const ns::Value& notificationId,
                                                           VoruzaPublishCompletion completion)
{
    // The same path as the single notification's GET; only the method makes it a mark-read call.
    sendMarkRead(pathFor(VoruzaPublishAPINotification, {notificationId}), nullptr, std::move(completion));
}

void VoruzaPublishNotification::markAllNotificationsReadForActionSet(const ns::Value& actionSet,
                                                                     VoruzaPublishCompletion completion)
{
    if (actionSet.isNull()) {
        voruza_people_calls::missingArgument(completion, "action set");
        return;
    }
    // DELETE on the feed's own path, so the action set in the parameters is what tells the call
    // which notifications are meant.
    sendMarkRead(VoruzaPublishAPINotifications, actionSetParameters(actionSet), std::move(completion));
}

void VoruzaPublishNotification::commentNotificationsForProjectBeforeTime(double time, const ns::Value& projectId,
                                                                         VoruzaPublishCompletion completion)
{
    sendList(pathFor(VoruzaPublishAPINotificationsProjectComments, {projectId}), offsetParameters(time),
             std::move(completion));
}

void VoruzaPublishNotification::numUnreadCommentNotificationsForProjectWithId(const ns::Value& projectId,
                                                                              VoruzaPublishCompletion completion)
{
    sendCount(pathFor(VoruzaPublishAPINotificationsProjectCommentsUnreadCount, {projectId}), nullptr,
              std::move(completion));
}

void VoruzaPublishNotification::markCommentNotificationsReadForProjectWithId(const ns::Value& projectId,
                                                                             VoruzaPublishCompletion completion)
{
    sendMarkRead(pathFor(VoruzaPublishAPINotificationsProjectComments, {projectId}), nullptr, std::move(completion));
}

void VoruzaPublishNotification::commentNotificationsForWorkInProgressBeforeTime(double time, const ns::Value& wipId,
                                                                                VoruzaPublishCompletion completion)
{
    sendList(pathFor(VoruzaPublishAPINotificationsWIPComments, {wipId}), offsetParameters(time), std::move(completion));
}

void VoruzaPublishNotification::numUnreadCommentNotificationsForWorkInProgressWithId(const ns::Value& wipId,
                                                                                     VoruzaPublishCompletion completion)
{
    sendCount(pathFor(VoruzaPublishAPINotificationsWIPCommentsUnreadCount, {wipId}), nullptr, std::move(completion));
}

void VoruzaPublishNotification::markCommentNotificationsReadForWorkInProgressWithId(const ns::Value& wipId,
                                                                                    VoruzaPublishCompletion completion)
{
    sendMarkRead(pathFor(VoruzaPublishAPINotificationsWIPComments, {wipId}), nullptr, std::move(completion));
}

void VoruzaPublishNotification::commentNotificationsForWIPRevisionBeforeTime(double time, const ns::Value& revisionId,
                                                                             const ns::Value& wipId,
                                                                             VoruzaPublishCompletion completion)
{
    // The path wants the work in progress first, the reverse of the argument order: revision 7 of
    // work 42 gives the segments 42, then 7. Both are plain values, so the compiler would not
    // notice a swap.
    sendList(pathFor(VoruzaPublishAPINotificationsWIPRevisionComments, {wipId, revisionId}), offsetParameters(time),
             std::move(completion));
}

void VoruzaPublishNotification::numUnreadCommentNotificationsForWIPRevisionWithId(const ns::Value& revisionId,
                                                                                  const ns::Value& wipId,
                                                                                  VoruzaPublishCompletion completion)
{
    // Work in progress before revision here too, as in the list call.
    sendCount(pathFor(VoruzaPublishAPINotificationsWIPRevisionCommentsUnreadCount, {wipId, revisionId}), nullptr,
              std::move(completion));
}

void VoruzaPublishNotification::markCommentNotificationsReadForWIPRevisionWithId(const ns::Value& revisionId,
                                                                                 const ns::Value& wipId,
                                                                                 VoruzaPublishCompletion completion)
{
    // The identifiers are swapped into path order again, matching the list that this marks as
    // read.
    sendMarkRead(pathFor(VoruzaPublishAPINotificationsWIPRevisionComments, {wipId, revisionId}), nullptr,
                 std::move(completion));
}

void VoruzaPublishNotification::addCoverImagesForNotifications(
    const std::vector<std::shared_ptr<VoruzaPublishNotification>>& list, unsigned long maxImages,
    std::function<void()> completion)
{
    if (!completion)
        return;
    // The loop and every answer run on the main queue: the count needs no lock and reaches 0 once.
    auto remaining = std::make_shared<std::size_t>(list.size());
    // Held through a pointer, as the count is, so that every copy of the callback below works on
    // the same completion and the same number.
    auto done = std::make_shared<std::function<void()>>(std::move(completion));
    // Must run exactly once per list entry. One call too few and the completion never comes.
    const auto answered = [remaining, done] {
        if (--*remaining == 0)
            (*done)();
    };
    // With no entries nothing would ever count down, so the completion is called here directly,
    // before this method returns.
    if (list.empty()) {
        (*done)();
        return;
    }
    // The count starts at the full list size before any request goes out, so an answer arriving
    // during the loop cannot finish early. With three entries, the first skipped, it goes 3, 2,
    // and the completion still waits for the other two.
    for (const auto& notice : list) {
        // A null entry is treated like one without a candidate; it was counted in the list size,
        // so it has to be counted off as well.
        auto candidate = notice ? notice->talentSearchCandidate : nullptr;
        // A candidate without a user name has no projects to ask for.
        if (!candidate || !hasText(candidate->uniqueName)) {
            answered();
            continue;
        }
        // The user name serves as the identifier. The callback holds the candidate itself, so the
        // covers have somewhere to go even if the notification is released meanwhile.
        VoruzaPublishUser::projectsForUserWithIdentifier(
            ns::Value(*candidate->uniqueName), ns::Dictionary::create({{"sort", ns::Value("creatives_order")}}),
            [candidate, maxImages, answered](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                // Without models in the reply the candidate keeps the covers it had; an empty
                // project list replaces them with an empty array.
                if (const auto* projects = response->result.models()) {
                    auto covers = ns::Array::create();
                    for (const auto& model : *projects) {
                        // Tested before adding, so a limit of 0 stores no covers. With a limit of
                        // 4 and six projects of which the third has no cover, two are stored.
                        if (covers->count() >= maxImages)
                            break;
                        auto project = std::dynamic_pointer_cast<VoruzaPublishProject>(model);
                        auto cover = project ? project->anyCoverImageURL() : std::nullopt;
                        // A model that is not a project ends the list in the same way as a project
                        // without a cover.
                        if (!cover)
                            break;
                        covers->addObject(ns::Value(cover->absoluteString()));
                    }
                    candidate->projectCovers = covers;
                }
                // Outside the check on purpose: a reply without projects counts as answered too,
                // or one failed request would hold back the whole feed.
                answered();
            });
    }
}
