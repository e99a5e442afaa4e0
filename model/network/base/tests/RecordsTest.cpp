/*
 * Checks request handles, composites, responses and service events as in-memory records: block
 * operations stand in for the work and are started or cancelled by hand, so nothing goes over the
 * network. A request passes priority and state between its caller and one operation, and a
 * composite combines the answers of the requests added to it. The response and event cases compare
 * exact strings, so a change of spacing or number format shows up here. Each test builds its own
 * objects and needs no other test to run first.
 */
#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/base/VoruzaNetworkHTTPServiceEvent.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/net/URLRequest.h"

#include <gtest/gtest.h>

namespace {

// Gives the operation its own handle with a fresh 100-unit progress, so a test can drive state
// through the operation and read it back through the request.
std::shared_ptr<VoruzaNetworkHTTPRequest> requestOn(const std::shared_ptr<ns::Operation>& operation)
{
    return VoruzaNetworkHTTPRequest::create(ns::Progress::create(100), operation);
}

} // namespace

TEST(RequestRecordsTest, HandleForwardsToItsOperationAndFollowsAReschedule)
{
    auto first = ns::BlockOperation::create([] {});
    auto request = requestOn(first);
    // The request takes a number and the operation a queue level: 4 must arrive as High, and 8 as
    // VeryHigh in the composite test, while the request still reads back the number it was given.
    request->setPriority(4);
    EXPECT_EQ(first->queuePriority(), ns::OperationQueuePriority::High);
    EXPECT_EQ(request->priority(), 4);
    // The empty block ends within start(), so the finished state can be read at once without a
    // wait.
    first->start();
    EXPECT_TRUE(request->isFinished());

    auto second = ns::BlockOperation::create([] {});
    auto progress = request->progress();
    // State is read from the current operation and not remembered: with the unstarted second one
    // in place the request is unfinished again. The progress object must stay the same one, so
    // whoever holds it can go on using it after a reschedule.
    request->setOperation(second);
    EXPECT_FALSE(request->isFinished());
    second->cancel();
    EXPECT_TRUE(request->isCancelled());
    EXPECT_EQ(request->progress(), progress);
}

TEST(RequestRecordsTest, CompositesNestAndAnswerFromTheirComponents)
{
    auto a = ns::BlockOperation::create([] {});
    auto b = ns::BlockOperation::create([] {});
    auto c = ns::BlockOperation::create([] {});
    auto inner = VoruzaNetworkCompositeRequest::create(0);
    inner->addComponentRequest(requestOn(b));
    inner->addComponentRequest(requestOn(c));
    inner->allComponentsHaveBeenAdded();
    auto outer = VoruzaNetworkCompositeRequest::create(-4);
    EXPECT_TRUE(outer->requests().empty());
    EXPECT_EQ(outer->progress()->totalUnitCount(), -1);
    outer->addComponentRequest(requestOn(a));
    outer->addComponentRequest(inner);

    // The priority is set after the components were added and must travel down two levels:
    // straight to a, and through inner to b and c.
    outer->setPriority(8);
    EXPECT_EQ(outer->priority(), 8);
    EXPECT_EQ(inner->priority(), 8);
    for (const auto& op : {a, b, c})
        EXPECT_EQ(op->queuePriority(), ns::OperationQueuePriority::VeryHigh);

    // All three operations are now done and inner was closed above, but outer was not, so it has
    // to stay unfinished until it is told that no more components will come.
    a->start();
    b->start();
    c->start();
    EXPECT_FALSE(outer->isFinished()) << "more components may still come";
    outer->allComponentsHaveBeenAdded();
    EXPECT_TRUE(outer->isFinished());
    EXPECT_FALSE(outer->isCancelled());
    EXPECT_FALSE(outer->isExecuting());

    // One cancelled component anywhere below cancels the whole.
    auto d = ns::BlockOperation::create([] {});
    // Neither deep nor top is told that its components are complete, since cancellation must show
    // without that. d sits two levels below top; e beside it stays uncancelled, because the state
    // is read from below and not pushed to siblings.
    auto e = ns::BlockOperation::create([] {});
    auto deep = VoruzaNetworkCompositeRequest::create(0);
    deep->addComponentRequest(requestOn(d));
    auto top = VoruzaNetworkCompositeRequest::create(0);
    top->addComponentRequest(requestOn(e));
    top->addComponentRequest(deep);
    EXPECT_FALSE(top->isCancelled());
    d->cancel();
    EXPECT_TRUE(top->isCancelled());
    EXPECT_FALSE(e->isCancelled());

    // Cancelling the composite's own progress is enough as well, even with no component to answer
    // for it.
    auto own = VoruzaNetworkCompositeRequest::create(0);
    own->progress()->cancel();
    EXPECT_TRUE(own->isCancelled());

    top->releaseRequests();
    EXPECT_TRUE(top->requests().empty());
}

TEST(RequestRecordsTest, EmptyCompositeShowsDoneOnlyOnceComplete)
{
    auto composite = VoruzaNetworkCompositeRequest::create(0);
    // With no components, "all of them are finished" would hold trivially, so the composite must
    // also wait for the call that closes it.
    EXPECT_FALSE(composite->isFinished());
    composite->allComponentsHaveBeenAdded();
    EXPECT_TRUE(composite->complete());
    EXPECT_TRUE(composite->isFinished());
    // Closing an empty composite leaves 1 of 1 units done, which reads as full progress where 0 of
    // 0 would not.
    EXPECT_EQ(composite->progress()->totalUnitCount(), 1);
    EXPECT_EQ(composite->progress()->completedUnitCount(), 1);
}

TEST(ResponseRecordTest, DescribesStatusWithBodyOrError)
{
    auto response = VoruzaNetworkHTTPResponse::create();
    EXPECT_EQ(response->statusCode(), 0);
    EXPECT_EQ(response->bytesSent(), 0);
    EXPECT_EQ(response->description(), "{ \"status-code\" : 0, \"data\" :  }");
    response->setStatusCode(200);
    response->setData(ns::Data::fromString("{\"a\":1}"));
    EXPECT_EQ(response->description(), "{ \"status-code\" : 200, \"data\" : {\"a\":1} }");
    // The bytes ff fe are not valid UTF-8, so the description leaves the data blank and keeps the
    // rest of the text intact.
    response->setData(ns::Data::fromString("\xff\xfe"));
    EXPECT_EQ(response->description(), "{ \"status-code\" : 200, \"data\" :  }");

    auto info = ns::Dictionary::create(
        {{ns::kLocalizedDescriptionKey, "Not found"}, {VoruzaNetworkResponseDataKey, ns::Data::fromString("gone")}});
    // Once an error is set, it takes the place of the response's own data in the description;
    // "gone" comes from the error's user info under VoruzaNetworkResponseDataKey.
    response->setStatusCode(404);
    response->setError(ns::Error::create("VoruzaAssetErrorDomain", 2, info));
    EXPECT_EQ(
        response->description(),
        "{ \"status-code\" : 404, \"error\" : { \"code\" : 2, \"description\" : \"Not found\", \"data\" : gone } }");
    // This error carries no response data, so the field stays in the text but is blank.
    response->setError(ns::Error::create(VoruzaNetworkErrorDomain, 3,
                                         ns::Dictionary::create({{ns::kLocalizedDescriptionKey, "Offline"}})));
    response->setStatusCode(0);
    EXPECT_EQ(response->description(),
              "{ \"status-code\" : 0, \"error\" : { \"code\" : 3, \"description\" : \"Offline\", \"data\" :  } }");
}

TEST(ServiceEventTest, RecordsRequestResponseAndTidiedTimes)
{
    auto event = VoruzaNetworkHTTPServiceEvent::create();
    EXPECT_EQ(event->operationId(), "Not available");
    EXPECT_FALSE(event->id());
    EXPECT_FALSE(event->url());

    ns::URLRequest request(*ns::URL::URLWithString("https://example.com/a?b=c"));
    request.setHTTPMethod("PUT");
    event->recordRequest(request);
    EXPECT_EQ(event->url(), "https://example.com/a?b=c");
    EXPECT_EQ(event->httpVerb(), "PUT");

    VoruzaNetworkHTTPResponse response;
    response.setStatusCode(201);
    // 5000000000 is above 4294967295, the largest unsigned 32-bit value, so the count must stay 64
    // bits wide until it becomes text.
    response.setBytesSent(5000000000LL);
    response.setBytesReceived(12);
    event->recordResponse(response);
    EXPECT_EQ(event->httpStatus(), "201");
    EXPECT_EQ(event->bytesSent(), "5000000000");
    EXPECT_EQ(event->bytesReceived(), "12");

    // Month and day lose up to two surplus zeros: 003 and 0003 both become 03. With three surplus
    // zeros, as in 00003, the text comes back unchanged.
    const std::pair<const char*, const char*> times[] = {
        {"2015-03-07 10:04:05.123", "2015-03-07 10:04:05.123"},
        {"2015-003-007 10:04:05.123", "2015-03-07 10:04:05.123"},
        {"2015-0003-07 10:04:05.123", "2015-03-07 10:04:05.123"},
        {"2015-00003-07 10:04:05.123", "2015-00003-07 10:04:05.123"},
    };
    for (const auto& [in, out] : times)
        EXPECT_EQ(VoruzaNetworkHTTPServiceEvent::removeZerosFromTimestamp(in), out) << in;
    // The setter applies the same tidying before it stores the time, and an absent time must pass
    // through the setter as absent.
    event->setSendStartTime("2015-003-007 10:04:05.123");
    EXPECT_EQ(event->sendStartTime(), "2015-03-07 10:04:05.123");
    event->setReceiveEndTime(std::nullopt);
    EXPECT_FALSE(event->receiveEndTime());
}
