/*
 * Turns inbox JSON into threads and messages and sends the inbox's requests. Calls that fetch or
 * create something go through sendMapped, which names the reply member to read and the class to
 * build from it; changes to a thread go through sendInboxStatus, which looks at the status number
 * inside the reply. The sender searches take another road: one call reads its users out of the raw
 * reply itself, and the combined search runs two operations on a queue of its own, then merges
 * their users in a third operation that waits for both.
 */
#include "publish/people/VoruzaPublishThread.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/net/URLError.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/people/UserAutocompleteOperation.h"
#include "publish/people/VoruzaPublishPeopleCalls.h"

using namespace voruza_publish_calls;
using namespace voruza_people_calls;

std::shared_ptr<VoruzaPublishThread> VoruzaPublishThread::objectFromJson(const ns::Value& json)
{
    auto thread = std::make_shared<VoruzaPublishThread>();
    thread->threadId = VoruzaPublishStringKeyPathNilIfNull(json, "id");
    thread->unreadCount = VoruzaPublishNumberKeyPathZeroIfNull(json, "unread_count");
    // emplace comes before the loop, so a list whose models are of another class leaves an empty
    // vector, while a reply from which no list could be read leaves recipients unset. The list is
    // declared in the if itself so that it outlives the pointer models() gives.
    if (auto list =
            VoruzaPublishAPIClient::arrayOfObjects(VoruzaPublishMappingOf<VoruzaPublishUser>(), json, "recipients");
        list.models()) {
        thread->recipients.emplace();
        for (const auto& model : *list.models())
            if (auto user = std::dynamic_pointer_cast<VoruzaPublishUser>(model))
                thread->recipients->push_back(user);
    }
    thread->lastMessagePart = VoruzaPublishStringKeyPathNilIfNull(json, "last_message_part");
    // The server writes the contributor as text; a number there is not read.
    const auto contributor = VoruzaPublishStringKeyPathNilIfNull(json, "last_message_by");
    // Stored as a number whether or not there was text: without it the field holds 0, not null, so
    // code that looks for an unknown contributor has to test for 0.
    thread->lastContributorId = ns::Value(contributor ? VoruzaPublishIntegerValue(ns::Value(*contributor)) : 0LL);
    thread->lastContributionDate = VoruzaPublishDateKeyPathNilIfNull(json, "last_message_on");
    thread->createdOn = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    // The number is kept unchecked. An absent one becomes 0, which is outside
    // VoruzaPublishThreadType (1 and 2), so threadType needs a test before it is taken for one of
    // the enum's values.
    thread->threadType = long(VoruzaPublishIntegerValue(VoruzaPublishNumberKeyPathZeroIfNull(json, "type")));
    // The creator is read as a full user just to get its identifier; the user object is dropped at
    // the end of the statement.
    if (auto creator = VoruzaPublishDictKeyPathNilIfNull(json, "creator"))
        thread->senderId = VoruzaPublishUser::objectFromJson(ns::Value(creator))->uniqueID;
    thread->jobOpportunity = VoruzaPublishBoolKeyPathNoIfNull(json, "is_job");
    thread->sentAsJobOpportunity = VoruzaPublishBoolKeyPathNoIfNull(json, "sent_as_job");
    return thread;
}

bool VoruzaPublishThread::isRead() const
{
    return VoruzaPublishIntegerValue(unreadCount) == 0;
}

// Takes a plain long so that a number outside the enum can be passed and answered with none: 2
// gives "job", 3 gives nullopt. startThreadWithType then leaves "type" out and still makes the
// request.
std::optional<std::string> VoruzaPublishThread::paramValueForType(long type)
{
    switch (type) {
    case long(VoruzaPublishThreadType::Message):
        return "message";
    case long(VoruzaPublishThreadType::Job):
        return "job";
    default:
        return std::nullopt;
    }
}

// Folder 3 gives "jobs" and 4 gives none. The archive and unarchive calls write "archive" and
// "inbox" out themselves, so a text changed here has to change there too.
std::optional<std::string> VoruzaPublishThread::paramValueForFolder(long folder)
{
    switch (folder) {
    case long(VoruzaPublishThreadFolder::Inbox):
        return "inbox";
    case long(VoruzaPublishThreadFolder::Archive):
        return "archive";
    case long(VoruzaPublishThreadFolder::Jobs):
        return "jobs";
    default:
        return std::nullopt;
    }
}

std::shared_ptr<VoruzaPublishMessage> VoruzaPublishMessage::objectFromJson(const ns::Value& json)
{
    auto message = std::make_shared<VoruzaPublishMessage>();
    message->messageId = VoruzaPublishStringKeyPathNilIfNull(json, "message_id");
    message->threadId = VoruzaPublishStringKeyPathNilIfNull(json, "thread_id");
    message->messageText = VoruzaPublishStringKeyPathNilIfNull(json, "message");
    message->createdOn = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    auto sender = VoruzaPublishDictKeyPathNilIfNull(json, "sender");
    // Unlike a thread's creator, an absent sender is still passed on, as a null value, so that the
    // field gets a user object which callers can read through.
    message->sender = VoruzaPublishUser::objectFromJson(sender ? ns::Value(sender) : ns::Value());
    message->read = VoruzaPublishBoolKeyPathNoIfNull(json, "is_read");
    return message;
}

namespace {

// Null is the one value left out; 0 or an empty text counts as given and is sent.
void threadSetIfGiven(ns::Dictionary& params, const std::string& key, const ns::Value& value)
{
    if (!value.isNull())
        params.setObject(value, key);
}

// When pathFor makes no path, the callers pass the none on untested and leave the failing to the
// call itself.
std::optional<std::string> threadPath(const char* format, const std::string& threadId)
{
    return pathFor(format, {ns::Value(threadId)});
}

// The changes answer whether the reply's "http_code" is accepted.
enum class StatusRange { Exactly200, Below400 };
void sendInboxStatus(std::string method, std::optional<std::string> path, ns::DictionaryPtr params, StatusRange range,
                     VoruzaPublishCompletion completion)
{
    // For a status of 302 Exactly200 says no and Below400 says yes; 200 passes both, 199 and 400
    // pass neither. The first arm is written as a std::function, so the second lambda converts to
    // it and the conditional has one type.
    auto accepts = range == StatusRange::Exactly200
                       ? std::function<bool(long long)>([](long long c) { return c == 200; })
                       : [](long long c) { return c >= 200 && c < 400; };
    sendStatusCall(std::move(method), std::move(path), std::move(params), "http_code", accepts, std::move(completion));
}

// The one place where the mapped calls are marked as needing sign-in, so a call that must work
// signed out can't go through here. shape has to agree with key: "threads" and "messages" are read
// as arrays, "thread" and "message" as single objects.
void sendMapped(std::string method, std::optional<std::string> path, VoruzaPublishReplyShape shape, const char* key,
                VoruzaPublishMapping mapping, ns::DictionaryPtr params, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall(std::move(method), std::move(path), shape, key, std::move(mapping),
                                             VoruzaPublishSignIn::Required, std::move(params)),
                                    std::move(completion));
}

std::string joinedIds(const ns::Array& ids)
{
    std::string joined;
    for (const auto& id : ids) {
        // The comma depends on the text so far rather than on a position, so a leading id that
        // yields no text puts no comma in front of the next. Texts 12 and 34 give "12,34"; an
        // empty list gives an empty text.
        if (!joined.empty())
            joined += ",";
        const std::string text = VoruzaPublishIdentifierText(id);
        joined += text.empty() ? id.description() : text;
    }
    return joined;
}

} // namespace

void VoruzaPublishThread::threadsInFolder(long folder, const ns::Value& offset, VoruzaPublishCompletion completion)
{
    auto params = userParameters();
    // An unknown folder isn't refused: the request is made without "folder", and what it then
    // lists is up to the server.
    if (auto value = paramValueForFolder(folder))
        params->setObject(ns::Value(*value), "folder");
    threadSetIfGiven(*params, "offset_key", offset);
    sendMapped("GET", VoruzaPublishPrivateAPIThreads, VoruzaPublishReplyShape::Array, "threads",
               VoruzaPublishMappingOf<VoruzaPublishThread>(), params, std::move(completion));
}

void VoruzaPublishThread::threadsInFolder(long folder, VoruzaPublishCompletion completion)
{
    threadsInFolder(folder, ns::Value(), std::move(completion));
}

void VoruzaPublishThread::threadWithId(const std::string& threadId, VoruzaPublishCompletion completion)
{
    sendMapped("GET", threadPath(VoruzaPublishPrivateAPIThread, threadId), VoruzaPublishReplyShape::Object, "thread",
               VoruzaPublishMappingOf<VoruzaPublishThread>(), nullptr, std::move(completion));
}

void VoruzaPublishThread::startThreadWithType(long type, const std::optional<std::string>& message,
                                              const ns::ArrayPtr& recipientIds,
                                              VoruzaPublishJobOpportunity jobOpportunity,
                                              VoruzaPublishCompletion completion)
{
    auto params = userParameters();
    if (auto value = paramValueForType(type))
        params->setObject(ns::Value(*value), "type");
    if (message)
        params->setObject(ns::Value(*message), "message");
    // A null list leaves "recipients" out, while an empty one sends the key with an empty text,
    // since joinedIds still runs.
    if (recipientIds)
        params->setObject(ns::Value(joinedIds(*recipientIds)), "recipients");
    // "is_job" is sent as the number 1 or not at all; a No doesn't go out as 0.
    if (jobOpportunity == VoruzaPublishJobOpportunity::Yes)
        params->setObject(ns::Value(1), "is_job");
    // The same path as threadsInFolder; the method and the reply's shape make it a creation
    // answered with one thread.
    sendMapped("POST", VoruzaPublishPrivateAPIThreads, VoruzaPublishReplyShape::Object, "thread",
               VoruzaPublishMappingOf<VoruzaPublishThread>(), params, std::move(completion));
}

void VoruzaPublishThread::startThreadWithType(long type, const std::optional<std::string>& message,
                                              const ns::ArrayPtr& recipientIds, VoruzaPublishCompletion completion)
{
    startThreadWithType(type, message, recipientIds, VoruzaPublishJobOpportunity::No, std::move(completion));
}

namespace {

// Read state and folder change through the same request with one differing member, so the four
// callers share the path, the user parameters and the rule that 200 alone counts as success.
void patchThread(const std::string& threadId, const char* key, ns::Value value, VoruzaPublishCompletion completion)
{
    auto params = userParameters();
    params->setObject(std::move(value), key);
    sendInboxStatus("PATCH", threadPath(VoruzaPublishPrivateAPIThread, threadId), params, StatusRange::Exactly200,
                    std::move(completion));
}

} // namespace

void VoruzaPublishThread::markAsReadThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion)
{
    patchThread(threadId, "is_read", ns::Value(1), std::move(completion));
}

void VoruzaPublishThread::markAsUnreadThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion)
{
    patchThread(threadId, "is_read", ns::Value(0), std::move(completion));
}

void VoruzaPublishThread::archiveThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion)
{
    patchThread(threadId, "folder", ns::Value("archive"), std::move(completion));
}

void VoruzaPublishThread::unarchiveThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion)
{
    patchThread(threadId, "folder", ns::Value("inbox"), std::move(completion));
}

void VoruzaPublishThread::deleteThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion)
{
    // Deleting sets no member, so it goes past patchThread, but it is judged by the same rule: a
    // status of 204 would count as a failure.
    sendInboxStatus("DELETE", threadPath(VoruzaPublishPrivateAPIThread, threadId), userParameters(),
                    StatusRange::Exactly200, std::move(completion));
}

void VoruzaPublishThread::messagesForThreadWithId(const std::string& threadId, const ns::Value& offset,
                                                  const ns::Value& pollingKey, VoruzaPublishCompletion completion)
{
    auto params = userParameters();
    // The two keys are independent: neither, either or both may go out. The short form passes null
    // for both.
    threadSetIfGiven(*params, "offset_key", offset);
    threadSetIfGiven(*params, "polling_key", pollingKey);
    sendMapped("GET", threadPath(VoruzaPublishPrivateAPIThreadMessages, threadId), VoruzaPublishReplyShape::Array,
               "messages", VoruzaPublishMappingOf<VoruzaPublishMessage>(), params, std::move(completion));
}

void VoruzaPublishThread::messagesForThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion)
{
    messagesForThreadWithId(threadId, ns::Value(), ns::Value(), std::move(completion));
}

void VoruzaPublishThread::replyToThreadWithId(const std::string& threadId, const std::optional<std::string>& message,
                                              VoruzaPublishCompletion completion)
{
    auto params = userParameters();
    // Having no message doesn't stop the call; the POST is made without "message". An empty text
    // counts as a message and is sent.
    if (message)
        params->setObject(ns::Value(*message), "message");
    sendMapped("POST", threadPath(VoruzaPublishPrivateAPIThreadMessages, threadId), VoruzaPublishReplyShape::Object,
               "message", VoruzaPublishMappingOf<VoruzaPublishMessage>(), params, std::move(completion));
}

void VoruzaPublishThread::markAsSpamThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion)
{
    // The path takes two values here, the kind of thing reported and its id. A status such as 302
    // counts as success, which it doesn't for the other changes.
    sendInboxStatus("POST", pathFor(VoruzaPublishPrivateAPIReportSpam, {ns::Value("thread"), ns::Value(threadId)}),
                    nullptr, StatusRange::Below400, std::move(completion));
}

// Its name differs from userAutocompleteWithText below in one capital: this one makes a single
// search, that one combines both.
void VoruzaPublishThread::userAutoCompleteWithText(const std::string& text, long type,
                                                   VoruzaPublishCompletion completion)
{
    if (!completion)
        return;
    const char* path = type == long(VoruzaPublishSenderSearch::Contacts) ? VoruzaPublishPrivateAPISenders
                       : type == long(VoruzaPublishSenderSearch::Exact)  ? VoruzaPublishPrivateAPISendersExact
                                                                         : nullptr;
    if (!path) {
        // Another type has no path of its own: asking would send the token to the gateway's root.
        completion(VoruzaPublishNetworkResponse::responseWithSuccess(false, {}, nullptr, {},
                                                                     ns::URLErrorWithCode(ns::kURLErrorBadURL, "")));
        return;
    }
    // Asked for in shape Any, without key or mapping, so the block below picks the users out of
    // the reply. A successful reply is therefore passed on as a success whether or not it holds
    // "users".
    auto call = makeCall("GET", std::string(path), VoruzaPublishReplyShape::Any, std::nullopt, {},
                         VoruzaPublishSignIn::NotRequired, ns::Dictionary::create({{"q", ns::Value(text)}}));
    // completion is copied into the block because the parameter itself is gone when the reply
    // comes.
    VoruzaPublishAPIClient::request(
        std::move(call), [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            if (!response->successful) {
                completion(VoruzaPublishNetworkResponse::responseWithSuccess(false, {}, nullptr, {}, response->error));
                return;
            }
            auto users = VoruzaPublishAPIClient::arrayOfObjects(VoruzaPublishMappingOf<VoruzaPublishUser>(),
                                                                response->responseObject, "users");
            completion(VoruzaPublishNetworkResponse::responseWithSuccess(true, std::move(users), nullptr, {}, nullptr));
        });
}

namespace {

// The contacts' users then the exact ones, a person met again (same non-zero identifier) left out.
std::vector<VoruzaPublishModelPtr> mergedUsers(const VoruzaPublishResult& first, const VoruzaPublishResult& second)
{
    std::vector<VoruzaPublishModelPtr> merged;
    // Contacts come first, so when both searches find a person the contact's model is the one
    // kept. Contacts 5, 7 and exact matches 7, 9 give 5, 7, 9.
    for (const auto* list : {first.models(), second.models()}) {
        if (!list)
            continue;
        for (const auto& model : *list) {
            auto user = std::dynamic_pointer_cast<VoruzaPublishUser>(model);
            if (!user)
                continue;
            bool met = false;
            // Compared with everything kept so far, so a repeat inside one list is dropped as
            // well. The work grows with the square of the number of users.
            for (const auto& kept : merged)
                met = met || user->isEqual(kept.get());
            if (!met)
                merged.push_back(model);
        }
    }
    return merged;
}

} // namespace

void VoruzaPublishThread::userAutocompleteWithText(const std::string& text, VoruzaPublishCompletion completion)
{
    if (!completion)
        return;
    auto contacts = UserAutocompleteOperation::operationWithType(long(VoruzaPublishSenderSearch::Contacts), text);
    auto exact = UserAutocompleteOperation::operationWithType(long(VoruzaPublishSenderSearch::Exact), text);
    auto queue = ns::OperationQueue::create();
    // The block holds the queue until it has run (the block operation lets its blocks go then), so the queue
    // lives as long as its operations.
    auto answer = ns::BlockOperation::create([contacts, exact, completion, queue] {
        // Merging and answering are moved to the main queue. The inner block copies both
        // operations, since the outer one may be released before it runs.
        ns::dispatch::async(ns::dispatch::mainQueue(), [contacts, exact, completion] {
            if (contacts->success() && exact->success()) {
                completion(VoruzaPublishNetworkResponse::responseWithSuccess(
                    true, mergedUsers(contacts->results(), exact->results()), nullptr, {}, nullptr));
                return;
            }
            auto error = exact->error() ? exact->error() : contacts->error();
            completion(VoruzaPublishNetworkResponse::responseWithSuccess(false, {}, nullptr, {}, error));
        });
    });
    // Both dependencies must be set before the operations are added, or the answer could start
    // early and read results that aren't there yet.
    answer->addDependency(contacts);
    answer->addDependency(exact);
    queue->addOperations({contacts, exact, answer}, false);
}
