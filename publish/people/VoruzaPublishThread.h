#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaPublishUser;

// What a thread is about, as the inbox calls send it ("type").
enum class VoruzaPublishThreadType : long { Message = 1, Job = 2 };
// The inbox folders ("folder").
enum class VoruzaPublishThreadFolder : long { Inbox = 1, Archive = 2, Jobs = 3 };
// Whether a new thread is sent as a job opportunity ("is_job").
enum class VoruzaPublishJobOpportunity { No, Yes };
// The sender searches: the signed-in person's contacts, or exact matches.
enum class VoruzaPublishSenderSearch : long { Contacts = 1, Exact = 2 };

// One thread of the signed-in person's inbox, and every inbox call. The calls but the sender searches need a
// signed-in person (401 at once, on the caller's thread, and nothing sent otherwise) and carry "user_id", the
// account id, when there is one; they answer once, on the main queue. A thread id is one path segment: an empty
// one sends nothing and fails.
class VoruzaPublishThread : public VoruzaPublishBaseModel {
public:
    // Always a new thread; a missing or mistyped value leaves its field none, 0 or NO.
    static std::shared_ptr<VoruzaPublishThread> objectFromJson(const ns::Value& json);
    std::string archiveClassName() const override { return "VoruzaPublishThread"; }

    // No unread message (also without a count).
    [[nodiscard]] bool isRead() const;
    [[nodiscard]] bool isJobOpportunity() const { return jobOpportunity; }
    [[nodiscard]] bool isSentAsJobOpportunity() const { return sentAsJobOpportunity; }

    // The request values; none outside the tables.
    [[nodiscard]] static std::optional<std::string> paramValueForType(long type);
    [[nodiscard]] static std::optional<std::string> paramValueForFolder(long folder);

    std::optional<std::string> threadId;
    ns::Value unreadCount;
    // None when the reply has no list.
    std::optional<std::vector<std::shared_ptr<VoruzaPublishUser>>> recipients;
    std::optional<std::string> lastMessagePart;
    ns::Value lastContributorId;
    std::optional<ns::Date> lastContributionDate;
    std::optional<ns::Date> createdOn;
    long threadType = 0;
    // Null when the reply names no creator.
    ns::Value senderId;
    bool jobOpportunity = false;
    bool sentAsJobOpportunity = false;

    // "threads"; the offset only when given (not null).
    static void threadsInFolder(long folder, const ns::Value& offset, VoruzaPublishCompletion completion);
    static void threadsInFolder(long folder, VoruzaPublishCompletion completion);
    // "thread".
    static void threadWithId(const std::string& threadId, VoruzaPublishCompletion completion);
    // "thread": the new one. The recipients' ids joined by ","; no message or list sends none.
    static void startThreadWithType(long type, const std::optional<std::string>& message,
                                    const ns::ArrayPtr& recipientIds, VoruzaPublishJobOpportunity jobOpportunity,
                                    VoruzaPublishCompletion completion);
    static void startThreadWithType(long type, const std::optional<std::string>& message,
                                    const ns::ArrayPtr& recipientIds, VoruzaPublishCompletion completion);
    // The changes answer a status: successful when the reply's "http_code" is 200, the same as a boolean result.
    static void markAsReadThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion);
    static void markAsUnreadThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion);
    static void archiveThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion);
    static void unarchiveThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion);
    static void deleteThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion);
    // "messages"; the offset and the polling key only when given.
    static void messagesForThreadWithId(const std::string& threadId, const ns::Value& offset,
                                        const ns::Value& pollingKey, VoruzaPublishCompletion completion);
    static void messagesForThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion);
    // "message": the new one.
    static void replyToThreadWithId(const std::string& threadId, const std::optional<std::string>& message,
                                    VoruzaPublishCompletion completion);
    // Successful when the reply's "http_code" is from 200 to 399.
    static void markAsSpamThreadWithId(const std::string& threadId, VoruzaPublishCompletion completion);

    // One sender search for "q": no sign-in needed, the users of "users" (none without them) and nothing else,
    // or the error alone. An empty completion sends nothing; a search of another type answers unsuccessfully at
    // once, on this thread, and sends nothing.
    static void userAutoCompleteWithText(const std::string& text, long type, VoruzaPublishCompletion completion);
    // Both searches at once: the contacts' users then the exact ones, a person met again left out; on the main
    // queue. Unsuccessful when either failed, with the exact search's error, else the contacts'.
    static void userAutocompleteWithText(const std::string& text, VoruzaPublishCompletion completion);
};

// One message of a thread.
class VoruzaPublishMessage : public VoruzaPublishBaseModel {
public:
    // Always a new message with a sender (one without an identifier when the reply names none).
    static std::shared_ptr<VoruzaPublishMessage> objectFromJson(const ns::Value& json);
    std::string archiveClassName() const override { return "VoruzaPublishMessage"; }
    [[nodiscard]] bool isRead() const { return read; }

    std::optional<std::string> messageId;
    std::optional<std::string> threadId;
    std::optional<std::string> messageText;
    std::optional<ns::Date> createdOn;
    std::shared_ptr<VoruzaPublishUser> sender;
    bool read = false;
};
