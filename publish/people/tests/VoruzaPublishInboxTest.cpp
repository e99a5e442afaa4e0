/*
 * Runs the inbox models and calls against a test server and checks both the requests that reach it
 * and the responses handed back. Record parsing is tested alone, while the other tests share a
 * fixture: a script sets the reply, answer starts a call and returns its response, and the
 * server's log shows what was sent. The log grows during a test, so tests note its size before a
 * call and compare afterwards. Most cases are table rows holding a start function, which lets one
 * table be run signed in and again signed out. The last test sets no script and reads the inbox
 * the server itself holds.
 */
#include "publish/people/UserAutocompleteOperation.h"
#include "publish/people/VoruzaPublishThread.h"
#include "publish/base/testing/PortfolioCallsTest.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/testing/PortfolioServer.h"
#include "platform/net/testing/RecordedRequests.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using publish_testing::PortfolioServer;
using Response = PortfolioCallsTest::Response;

// Text that does not parse becomes a default Value instead of stopping the test here, so a typo in
// a record shows up later as fields that were not read.
ns::Value json(const std::string& text)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(text);
    return value ? *value : ns::Value();
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class VoruzaPublishInboxTest : public PortfolioCallsTest {};

// Puts a marker in place of a missing id, so a table row can expect "no id" as an ordinary string
// and a failure prints something readable. The pointer is dereferenced unchecked, so callers must
// know that the thread exists.
std::string threadIdOf(const std::shared_ptr<VoruzaPublishThread>& t)
{
    return t->threadId.value_or("<none>");
}

TEST(VoruzaPublishInboxModels, ThreadsAndMessagesReadTheirRecords)
{
    // Ids of threads and contributors are read from text only: "42" gives 42, but the number 42
    // gives 0, and the numeric id 17 gives no id at all. The unread count is looser, since both 3
    // and "3" make the thread unread, while 0 or no count makes it read. A creator that is text,
    // or an object without an id, leaves senderId null.
    const struct {
        const char* record;
        std::string threadId;
        long long lastContributor;
        bool read;
        ns::Value senderId;
    } threads[] = {
        {R"({"id":"t1","last_message_by":"42","unread_count":0,"creator":{"id":7}})", "t1", 42, true, ns::Value(7)},
        {R"({"id":17,"last_message_by":42,"unread_count":3})", "<none>", 0, false, ns::Value()},
        {R"({"id":"t3","creator":"someone"})", "t3", 0, true, ns::Value()},
        {R"({"unread_count":"3","creator":{"username":"ann"}})", "<none>", 0, false, ns::Value()},
    };
    for (const auto& row : threads) {
        auto thread = VoruzaPublishThread::objectFromJson(json(row.record));
        EXPECT_EQ(threadIdOf(thread), row.threadId) << row.record;
        // An unreadable contributor compares equal to the number 0, not to a null value as
        // senderId does, so the two need different tests for "nobody".
        EXPECT_EQ(thread->lastContributorId, ns::Value(row.lastContributor)) << row.record;
        EXPECT_EQ(thread->isRead(), row.read) << row.record;
        EXPECT_EQ(thread->senderId, row.senderId) << row.record;
    }

    // The two job flags come in different forms here, one a JSON boolean and the other the text
    // "1", and both must read as true.
    auto full = VoruzaPublishThread::objectFromJson(json(R"({"id":"t9","type":2,"is_job":true,"sent_as_job":"1",
        "last_message_on":1400000000,"created_on":0,"last_message_part":"Hi","recipients":[{"id":3},{"id":4}]})"));
    EXPECT_EQ(full->threadType, 2);
    EXPECT_TRUE(full->isJobOpportunity());
    EXPECT_TRUE(full->isSentAsJobOpportunity());
    ASSERT_TRUE(full->lastContributionDate);
    // A created_on of 0 means that no date was given. It must not turn into a date at the start of
    // 1970.
    EXPECT_FALSE(full->createdOn);
    ASSERT_TRUE(full->recipients);
    // The size is asserted before the second recipient is indexed, because operator[] on a shorter
    // list would be undefined behaviour.
    ASSERT_EQ(full->recipients->size(), 2u);
    EXPECT_EQ((*full->recipients)[1]->uniqueID, ns::Value(4));
    // Without the key the list stays unset, which is different from a list that is there but
    // empty.
    EXPECT_FALSE(VoruzaPublishThread::objectFromJson(json("{}"))->recipients);

    // The read flag arrives as the number 1 here, and the text is not ASCII, so it must come
    // through byte for byte.
    auto message = VoruzaPublishMessage::objectFromJson(
        json(R"({"message_id":"m1","thread_id":"t1","message":"こんにちは","is_read":1,"sender":{"id":5}})"));
    EXPECT_EQ(message->messageId.value_or(""), "m1");
    EXPECT_EQ(message->messageText.value_or(""), "こんにちは");
    EXPECT_TRUE(message->isRead());
    ASSERT_TRUE(message->sender);
    EXPECT_EQ(message->sender->uniqueID, ns::Value(5));
    auto anonymous = VoruzaPublishMessage::objectFromJson(json(R"({"sender":"5"})"));
    ASSERT_TRUE(anonymous->sender) << "a sender that is no object still gives a user";
    EXPECT_TRUE(anonymous->sender->uniqueID.isNull());

    // Type and folder are separate numberings that share the same values: 2 is "job" as a type but
    // "archive" as a folder, and 3 is a folder with no matching type. A nullptr in a row means no
    // name, and both sides of the comparison turn that into "-".
    const struct {
        long value;
        const char* type;
        const char* folder;
    } values[] = {{1, "message", "inbox"}, {2, "job", "archive"}, {3, nullptr, "jobs"}, {0, nullptr, nullptr}};
    for (const auto& row : values) {
        EXPECT_EQ(VoruzaPublishThread::paramValueForType(row.value).value_or("-"), row.type ? row.type : "-");
        EXPECT_EQ(VoruzaPublishThread::paramValueForFolder(row.value).value_or("-"), row.folder ? row.folder : "-");
    }
}

// A reply every inbox call takes as successful.
const char* kEveryKey = R"({"http_code":200,"threads":[{"id":"t1"}],"thread":{"id":"t2"},
    "messages":[{"message_id":"m1"}],"message":{"message_id":"m2"}})";

// The same rows are run twice, first signed in to compare each request and result, then signed out
// to show that nothing leaves the client. The signed-out pass has to come last, because the
// fixture is not signed in again.
TEST_F(VoruzaPublishInboxTest, EveryCallSendsItsMethodPathAndParametersAndNeedsASignIn)
{
    // The lambdas below capture this array by reference, so it has to outlive both passes over the
    // rows. Its two values are expected in the form as "5,9".
    auto ids = ns::Array::create({ns::Value(5), ns::Value(9)});
    // Expected parameters are listed in key order. The "a/b" row shows that an id is escaped
    // before it goes into the path, as a%2Fb, since a bare slash would split it into two segments.
    // Folder 7 has no name, so the call is still sent but without a folder parameter. Fetching one
    // thread and reporting spam send no parameters, not even user_id.
    const struct {
        const char* name;
        Start start;
        const char* method;
        const char* rawPath;
        const char* parameters; // as python reads the query (GET, DELETE) or the form (POST, PATCH)
        const char* resultKind; // "threads", "thread", "messages", "message", "status"
    } rows[] = {
        {"inbox", [](auto c) { VoruzaPublishThread::threadsInFolder(1, c); }, "GET", "/v2/inbox/threads",
         "folder=inbox;user_id=1234", "threads"},
        {"archive with offset", [](auto c) { VoruzaPublishThread::threadsInFolder(2, ns::Value("o-5"), c); }, "GET",
         "/v2/inbox/threads", "folder=archive;offset_key=o-5;user_id=1234", "threads"},
        {"no such folder", [](auto c) { VoruzaPublishThread::threadsInFolder(7, c); }, "GET", "/v2/inbox/threads",
         "user_id=1234", "threads"},
        {"thread", [](auto c) { VoruzaPublishThread::threadWithId("a/b", c); }, "GET", "/v2/inbox/threads/a%2Fb", "",
         "thread"},
        {"start a job thread", [&](auto c) { VoruzaPublishThread::startThreadWithType(2, "Hello", ids, c); }, "POST",
         "/v2/inbox/threads", "message=Hello;recipients=5,9;type=job;user_id=1234", "thread"},
        {"start as opportunity",
         [&](auto c) {
             // A missing message and a null recipient list leave their parameters out altogether,
             // rather than sending them empty.
             VoruzaPublishThread::startThreadWithType(1, std::nullopt, nullptr, VoruzaPublishJobOpportunity::Yes, c);
         },
         "POST", "/v2/inbox/threads", "is_job=1;type=message;user_id=1234", "thread"},
        {"read", [](auto c) { VoruzaPublishThread::markAsReadThreadWithId("t1", c); }, "PATCH", "/v2/inbox/threads/t1",
         "is_read=1;user_id=1234", "status"},
        {"unread", [](auto c) { VoruzaPublishThread::markAsUnreadThreadWithId("t1", c); }, "PATCH",
         "/v2/inbox/threads/t1", "is_read=0;user_id=1234", "status"},
        {"archive", [](auto c) { VoruzaPublishThread::archiveThreadWithId("t1", c); }, "PATCH", "/v2/inbox/threads/t1",
         "folder=archive;user_id=1234", "status"},
        {"unarchive", [](auto c) { VoruzaPublishThread::unarchiveThreadWithId("t1", c); }, "PATCH",
         "/v2/inbox/threads/t1", "folder=inbox;user_id=1234", "status"},
        {"delete", [](auto c) { VoruzaPublishThread::deleteThreadWithId("t1", c); }, "DELETE", "/v2/inbox/threads/t1",
         "user_id=1234", "status"},
        {"messages", [](auto c) { VoruzaPublishThread::messagesForThreadWithId("t1", c); }, "GET",
         "/v2/inbox/threads/t1/messages", "user_id=1234", "messages"},
        {"messages polled",
         [](auto c) { VoruzaPublishThread::messagesForThreadWithId("t1", ns::Value(20), ns::Value("p9"), c); }, "GET",
         "/v2/inbox/threads/t1/messages", "offset_key=20;polling_key=p9;user_id=1234", "messages"},
        {"reply", [](auto c) { VoruzaPublishThread::replyToThreadWithId("t1", "Σας ευχαριστώ", c); }, "POST",
         "/v2/inbox/threads/t1/messages", "message=Σας ευχαριστώ;user_id=1234", "message"},
        {"spam", [](auto c) { VoruzaPublishThread::markAsSpamThreadWithId("t1", c); }, "POST",
         "/v2/report/spam/thread/t1", "", "status"},
    };
    // One reply serves every row because it holds each key the calls look for. Its ids differ on
    // purpose of the checks below: the lists hold t1 and m1, the single objects t2 and m2, so a
    // call that read the wrong key would show the wrong id.
    server.script("", ".*", {200, kEveryKey});
    for (const auto& row : rows) {
        // Requests of earlier rows stay in the log, so its size before the call marks where this
        // row's own request begins.
        const std::size_t before = server.requests().size();
        auto response = answer(row.start);
        ASSERT_TRUE(response) << row.name;
        EXPECT_TRUE(response->successful) << row.name;
        EXPECT_FALSE(response->error) << row.name;
        EXPECT_TRUE(response->operation) << row.name;
        // Made a std::string so that == below compares the text; on two const char pointers it
        // would compare addresses.
        const std::string kind = row.resultKind;
        if (kind == "threads") {
            ASSERT_TRUE(response->result.models()) << row.name;
            // The result holds its models by a general type, so the cast also proves that the list
            // was filled with threads. With at(0), an empty list throws instead of reading past
            // the end.
            auto thread = std::dynamic_pointer_cast<VoruzaPublishThread>(response->result.models()->at(0));
            ASSERT_TRUE(thread) << row.name;
            EXPECT_EQ(threadIdOf(thread), "t1");
        } else if (kind == "thread") {
            ASSERT_TRUE(response->result.modelAs<VoruzaPublishThread>()) << row.name;
            EXPECT_EQ(threadIdOf(response->result.modelAs<VoruzaPublishThread>()), "t2");
        } else if (kind == "messages") {
            ASSERT_TRUE(response->result.models()) << row.name;
            ASSERT_TRUE(std::dynamic_pointer_cast<VoruzaPublishMessage>(response->result.models()->at(0)));
        } else if (kind == "message") {
            ASSERT_TRUE(response->result.modelAs<VoruzaPublishMessage>()) << row.name;
            EXPECT_EQ(response->result.modelAs<VoruzaPublishMessage>()->messageId.value_or(""), "m2");
        } else {
            // Calls that only change something answer with a plain true and no model.
            EXPECT_EQ(response->result.value(), ns::Value(true)) << row.name;
        }
        expectSent(before, row.method, row.rawPath, row.parameters, row.name);
    }

    // A profile without an account id sends no "user_id".
    auth->setVoruzaID("");
    answer([](auto c) { VoruzaPublishThread::markAsReadThreadWithId("t1", c); });
    EXPECT_EQ(publish_testing::formByPython(ns::testing::lastRequestOf(server).body), "is_read=1");

    // Signed out: 401 at once, on this thread, and nothing sent.
    auth->signOut();
    // Counted after the call just above, so the comparison at the end covers the signed-out rows
    // alone.
    const std::size_t before = server.requests().size();
    for (const auto& row : rows) {
        std::vector<Response> at;
        // Started directly instead of through answer, and checked before the run loop turns, so
        // the size check can pass only if the completion ran inside the call itself.
        row.start([&](const Response& r) { at.push_back(r); });
        ASSERT_EQ(at.size(), 1u) << row.name << ": before the call returns";
        EXPECT_FALSE(at[0]->successful);
        ASSERT_TRUE(at[0]->error) << row.name;
        EXPECT_EQ(at[0]->error->domain(), VoruzaPublishErrorDomain);
        EXPECT_EQ(at[0]->error->code(), 401);
    }
    // Gives work that a row may have queued the chance to run, so a late request would still be
    // counted.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(VoruzaPublishInboxTest, StatusRepliesAndRepliesWithoutTheirKeyFail)
{
    // The HTTP status is 200 in all of these rows, and the verdict comes from http_code in the
    // body. The thread calls take 200 as a number or as text and refuse 201, a missing code and a
    // body that is no object. The spam report has a rule of its own: 302 passes, while 199 and 400
    // fail.
    const struct {
        const char* name;
        Start start;
        const char* reply;
        bool successful;
    } rows[] = {
        {"200", [](auto c) { VoruzaPublishThread::markAsReadThreadWithId("t1", c); }, R"({"http_code":200})", true},
        {"200 as text", [](auto c) { VoruzaPublishThread::deleteThreadWithId("t1", c); }, R"({"http_code":"200"})",
         true},
        {"201", [](auto c) { VoruzaPublishThread::markAsReadThreadWithId("t1", c); }, R"({"http_code":201})", false},
        {"no code", [](auto c) { VoruzaPublishThread::archiveThreadWithId("t1", c); }, R"({"valid":1})", false},
        {"no object", [](auto c) { VoruzaPublishThread::unarchiveThreadWithId("t1", c); }, R"([200])", false},
        {"spam 302", [](auto c) { VoruzaPublishThread::markAsSpamThreadWithId("t1", c); }, R"({"http_code":302})",
         true},
        {"spam 400", [](auto c) { VoruzaPublishThread::markAsSpamThreadWithId("t1", c); }, R"({"http_code":400})",
         false},
        {"spam 199", [](auto c) { VoruzaPublishThread::markAsSpamThreadWithId("t1", c); }, R"({"http_code":199})",
         false},
    };
    for (const auto& row : rows) {
        // With the old scripts gone, the row's reply is the only one that can match, so the result
        // does not depend on which of two scripts would win.
        server.clearScripts();
        server.script("", ".*", {200, row.reply});
        auto response = answer(row.start);
        ASSERT_TRUE(response) << row.name;
        EXPECT_EQ(response->successful, row.successful) << row.name;
        // A refused status still carries a value, false, and no error, because the exchange itself
        // worked. Callers therefore can't take a missing error as success.
        EXPECT_EQ(response->result.value(), ns::Value(row.successful)) << row.name;
        EXPECT_FALSE(response->error) << row.name;
        EXPECT_EQ(response->responseObject, json(row.reply)) << row.name;
    }

    server.clearScripts();
    // The reply has "thread" where the list call looks for "threads". That is a failure without an
    // error and with an empty result, but the reply is kept for the caller to look at.
    server.script("", ".*", {200, R"({"thread":{"id":"t1"}})"});
    auto missing = answer([](auto c) { VoruzaPublishThread::threadsInFolder(1, c); });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->successful);
    EXPECT_FALSE(missing->error);
    EXPECT_TRUE(missing->result.empty());
    EXPECT_TRUE(missing->responseObject.dictionary());

    // Here the HTTP status itself is a failure, and that does produce an error. The script above
    // is not cleared, so the test also needs this newer one to be the one that answers.
    server.script("", ".*", {503, R"({"valid":false})"});
    auto failed = answer([](auto c) { VoruzaPublishThread::deleteThreadWithId("t1", c); });
    ASSERT_TRUE(failed && failed->error);
    EXPECT_FALSE(failed->successful);
}

const char* kContacts = "/v2/inbox/senders/contacts";
const char* kExact = "/v2/inbox/senders/exact";

// The merged list is the contacts followed by the exact matches, with a repeated id kept only at
// its first place. Contacts 1, 2 and exact matches 2, 3 and two users without ids give 1, 2, 3,
// null, null. Holding back each search in turn shows that the order of arrival does not change
// this.
TEST_F(VoruzaPublishInboxTest, TheLookupMergesBothSearchesInOrderWhicheverAnswersFirst)
{
    server.script("GET", kContacts, {200, R"({"users":[{"id":1},{"id":2}]})"});
    server.script("GET", kExact, {200, R"({"users":[{"id":2},{"id":3},{"username":"a"},{"username":"b"}]})"});
    auth->signOut(); // the sender searches need no sign-in
    // Counts the passes, because the request log spans both. In the second pass the search that is
    // not held has been asked twice, once in each pass, so round is the number of requests to
    // expect.
    std::size_t round = 0;
    for (const char* held : {kContacts, kExact}) {
        SCOPED_TRACE(held);
        ++round;
        // Comparing the pointers is enough here, since held is copied from one of these same two
        // constants.
        const char* other = held == kContacts ? kExact : kContacts;
        // The hold must be in place before the lookup starts, or the reply could slip through
        // first.
        server.holdPath(held);
        std::vector<Response> answers;
        // Once false it stays false, so a single callback off the main thread is enough to fail
        // the check.
        bool onMain = true;
        VoruzaPublishThread::userAutocompleteWithText("an", [&](const Response& r) {
            onMain = onMain && ns::RunLoop::isMainThread();
            answers.push_back(r);
        });
        // The other search answers first.
        ASSERT_TRUE(ns::testing::runMainUntil([&] {
            // The three conditions together prove the situation wanted: the held request has
            // arrived, the other one was received, and a single operation is left in the queue, so
            // the other search is done.
            return server.waitingAt(held) == 1 && server.requestsTo(other).size() == round &&
                   client->operationQueue()->operationCount() == 1;
        }));
        // A lookup that answered after its first search would be caught here, before the second is
        // let go.
        ns::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(answers.empty());
        server.releasePath(held);
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return !answers.empty(); }));
        // One more turn of the loop lets a second, unwanted callback arrive before the answers are
        // counted.
        ns::RunLoop::main().runUntilIdle();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(onMain);
        const auto& merged = answers[0];
        EXPECT_TRUE(merged->successful);
        // Two requests lie behind this response, so it names neither of their operations.
        EXPECT_FALSE(merged->operation);
        EXPECT_FALSE(merged->error);
        ASSERT_TRUE(merged->result.models());
        std::vector<ns::Value> ids;
        for (const auto& model : *merged->result.models())
            ids.push_back(std::dynamic_pointer_cast<VoruzaPublishUser>(model)->uniqueID);
        // People without an identifier are never the same person.
        EXPECT_EQ(ids, (std::vector<ns::Value>{ns::Value(1), ns::Value(2), ns::Value(3), ns::Value(), ns::Value()}));
        EXPECT_EQ(server.requestsTo(kContacts).at(0).query.at("q"), "an");
    }
}

// One failed search fails the whole lookup, and the users found by the other are dropped. If both
// fail, the error of the exact search wins: contacts 404 with exact 500 gives 500, though contacts
// 404 alone gives 404.
TEST_F(VoruzaPublishInboxTest, TheLookupFailsWithTheExactErrorFirstAndEmptyOrUnknownSearchesSendNothing)
{
    const struct {
        const char* name;
        int contacts, exact; // the statuses
        long errorCode;      // 0: none
    } rows[] = {
        {"contacts fail", 404, 200, 404},
        {"exact fails", 200, 500, 500},
        {"both fail", 404, 500, 500},
    };
    for (const auto& row : rows) {
        server.clearScripts();
        server.script("GET", kContacts, {row.contacts, R"({"users":[{"id":1}]})"});
        server.script("GET", kExact, {row.exact, R"({"users":[{"id":2}]})"});
        std::vector<Response> answers;
        VoruzaPublishThread::userAutocompleteWithText("x", [&](const Response& r) { answers.push_back(r); });
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return !answers.empty(); })) << row.name;
        // The answer may come while the other search is still under way. Waiting for both, then
        // draining the loop, lets a second callback show itself while answers still exists, and
        // keeps this row's requests away from the next row's scripts.
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        ASSERT_EQ(answers.size(), 1u) << row.name;
        EXPECT_FALSE(answers[0]->successful) << row.name;
        EXPECT_TRUE(answers[0]->result.empty()) << row.name;
        ASSERT_TRUE(answers[0]->error) << row.name;
        EXPECT_EQ(answers[0]->error->code(), row.errorCode) << row.name;
    }

    // Nothing to answer, or no path of its own: nothing is sent.
    const std::size_t before = server.requests().size();
    // Without a completion nobody could receive the users, so both the merged lookup and the
    // single search skip the request.
    VoruzaPublishThread::userAutocompleteWithText("x", nullptr);
    VoruzaPublishThread::userAutoCompleteWithText("x", 1, nullptr);
    std::vector<Response> third;
    VoruzaPublishThread::userAutoCompleteWithText("x", 3, [&](const Response& r) { third.push_back(r); });
    // Checked before the run loop turns: a type with no path answers with an error inside the
    // call. The types that do search are 1 for contacts and 2 for exact matches.
    ASSERT_EQ(third.size(), 1u);
    EXPECT_FALSE(third[0]->successful);
    EXPECT_TRUE(third[0]->error);
    ns::RunLoop::main().runUntilIdle();
    client->operationQueue()->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(server.requests().size(), before);

    // One search answers with its users alone: no operation, reply or error.
    server.clearScripts();
    server.script("GET", kExact, {200, R"({"users":[{"id":2}]})"});
    auto one = answer([](auto c) { VoruzaPublishThread::userAutoCompleteWithText("x", 2, c); });
    ASSERT_TRUE(one && one->successful);
    EXPECT_FALSE(one->operation);
    EXPECT_TRUE(one->responseObject.isNull());
    ASSERT_TRUE(one->result.models());
    EXPECT_EQ(one->result.models()->size(), 1u);
}

// Puts one search on a queue by itself and watches its state notices, since code that waits for
// the operation depends on them.
TEST_F(VoruzaPublishInboxTest, ASearchOperationFinishesThroughItsIsFinishedNoticeWithoutExecuting)
{
    server.script("GET", kContacts, {200, R"({"users":[{"id":1}]})"});
    auto operation = UserAutocompleteOperation::operationWithType(1, "an");
    // Atomic because the notices may come on another thread while this one runs the main loop.
    std::atomic<int> finishedNotices{0};
    std::atomic<bool> sawExecuting{false};
    // A notice is counted only if the operation already reports itself finished and completed, so
    // one sent before the state was set would leave the count at 0 and fail the test.
    auto finished = operation->addObserver("isFinished", [&](const std::string&, ns::Object&) {
        if (operation->isFinished() && operation->completed())
            ++finishedNotices;
    });
    // Sets the flag on a notice with either value, so even a change back to false would be seen.
    auto executing =
        operation->addObserver("isExecuting", [&](const std::string&, ns::Object&) { sawExecuting = true; });
    auto queue = ns::OperationQueue::create();
    queue->addOperation(operation);
    // Waits by running the main loop, so that work meant for the main thread can go on. The
    // blocking wait on the queue comes only after the operation reports that it has finished.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return operation->isFinished(); }));
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(operation->completed());
    EXPECT_TRUE(operation->success());
    EXPECT_FALSE(operation->error());
    ASSERT_TRUE(operation->results().models());
    EXPECT_EQ(operation->results().models()->size(), 1u);
    EXPECT_EQ(finishedNotices.load(), 1);
    EXPECT_FALSE(sawExecuting.load());
    EXPECT_FALSE(operation->isExecuting());
}

} // namespace

namespace {

TEST_F(VoruzaPublishInboxTest, TheLoopbackInboxServesItsFoldersThreadsAndMessages)
{
    // Each folder gives ten threads and the numbering runs on from one to the next, so their first
    // ids are t1, t11 and t21. Only folder 3 holds a job thread in first place.
    const struct {
        long folder;
        const char* first;
        bool job;
    } folders[] = {{1, "t1", false}, {2, "t11", false}, {3, "t21", true}};
    for (const auto& row : folders) {
        auto response = answer([&](auto c) { VoruzaPublishThread::threadsInFolder(row.folder, c); });
        ASSERT_TRUE(response && response->successful && response->result.models()) << row.folder;
        // Besides fixing the page size, this makes the front() below valid, as front() on an empty
        // list is undefined.
        ASSERT_EQ(response->result.models()->size(), 10u);
        auto first = std::dynamic_pointer_cast<VoruzaPublishThread>(response->result.models()->front());
        EXPECT_EQ(threadIdOf(first), row.first);
        EXPECT_EQ(first->isJobOpportunity(), row.job);
        EXPECT_FALSE(first->senderId.isNull());
        ASSERT_TRUE(first->recipients);
        EXPECT_EQ(first->recipients->size(), 2u);
    }
    auto messages = answer([](auto c) { VoruzaPublishThread::messagesForThreadWithId("t21", c); });
    ASSERT_TRUE(messages && messages->successful && messages->result.models());
    ASSERT_EQ(messages->result.models()->size(), 50u);
    auto offer = std::dynamic_pointer_cast<VoruzaPublishMessage>(messages->result.models()->front());
    EXPECT_NE(offer->messageText.value_or("").find("job opportunity"), std::string::npos);
    auto longest = std::dynamic_pointer_cast<VoruzaPublishMessage>(messages->result.models()->at(1));
    // size() counts bytes, not characters, so text outside ASCII reaches this limit with fewer
    // letters.
    EXPECT_GT(longest->messageText.value_or("").size(), 3000u);

    // An id the server does not have comes back as an error with code 404, not as an empty thread.
    auto missing = answer([](auto c) { VoruzaPublishThread::threadWithId("t99", c); });
    ASSERT_TRUE(missing && missing->error);
    EXPECT_EQ(missing->error->code(), 404);

    // Both sender searches are answered from the server's own users, and three are left after
    // merging.
    auto merged = answer([](auto c) { VoruzaPublishThread::userAutocompleteWithText("us", c); });
    ASSERT_TRUE(merged && merged->successful && merged->result.models());
    EXPECT_EQ(merged->result.models()->size(), 3u);
}

} // namespace
