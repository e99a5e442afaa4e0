/*
 * Exercises two stream classes: a body that presents a list of part streams as one input stream,
 * and a reader that cuts an input stream at a byte pattern. Small fakes stand at both ends,
 * counting opens and closes, logging events, writing short or failing on demand, so the tests can
 * see how the classes treat their neighbours. One test sends a body over HTTP to a local server
 * and compares what arrives with the joined parts. The reader is checked first on hand-picked
 * cases and then against Python's split on random ones.
 */
#include "model/network/VoruzaNetworkHTTPRequestMultipartBodyStream.h"
#include "model/network/VoruzaSearchInptStreamUtil.h"

#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/TestServer.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Body = VoruzaNetworkHTTPRequestMultipartBodyStream;

std::shared_ptr<ns::InputStream> part(const std::string& bytes)
{
    return ns::InputStream::inputStreamWithData(ns::Data::fromString(bytes));
}

// A part that counts its opens and closes, reports what it was scheduled on, and can fail its reads.
class ProbePart : public ns::InputStream {
public:
    explicit ProbePart(std::string bytes, bool fails = false) : bytes_(std::move(bytes)), fails_(fails) {}
    void open() override
    {
        ++opens;
        setStatus(ns::StreamStatus::Open);
    }
    void close() override
    {
        ++closes;
        // An error outlasts a close here, so a part that has failed still reports Error
        // afterwards.
        if (streamStatus() != ns::StreamStatus::Error)
            setStatus(ns::StreamStatus::Closed);
    }
    long read(std::uint8_t* buffer, std::size_t maxLength) override
    {
        if (fails_) {
            setError(ns::Error::create("ProbeDomain", 42));
            return -1;
        }
        // Once the bytes are used up this gives 0, which is how a part signals its end. With "abc"
        // and a 64-byte buffer the first read returns 3 and the second 0.
        std::size_t n = std::min(maxLength, bytes_.size() - offset_);
        std::copy_n(bytes_.data() + offset_, n, buffer);
        offset_ += n;
        return long(n);
    }
    // A failing part claims to have bytes although it holds none, so that it does not look
    // exhausted before its read has reported the error.
    bool hasBytesAvailable() const override { return fails_ || offset_ < bytes_.size(); }
    void scheduleInCFRunLoop(ns::RunLoop&, ns::RunLoopMode) override { schedules.push_back(this); }
    void unscheduleFromCFRunLoop(ns::RunLoop&, ns::RunLoopMode) override { unschedules.push_back(this); }

    int opens = 0;
    int closes = 0;
    // Shared by all probes, so one list shows the order across several parts. The lists outlive a
    // test, so a test that compares them has to clear them first.
    static inline std::vector<const ProbePart*> schedules;
    static inline std::vector<const ProbePart*> unschedules;

private:
    std::string bytes_;
    std::size_t offset_ = 0;
    bool fails_;
};

class EventLog : public ns::StreamDelegate {
public:
    bool implementsStreamHandleEvent() const override { return true; }
    void streamHandleEvent(ns::Stream&, ns::StreamEvent event) override { events.push_back(event); }
    long count(ns::StreamEvent event) const { return std::count(events.begin(), events.end(), event); }
    std::vector<ns::StreamEvent> events;
};

struct Client {
    std::vector<ns::StreamEvent> events;
    int retains = 0;
    int releases = 0;
};

void clientCallback(ns::InputStream&, ns::StreamEvent event, void* info)
{
    // The info pointer is the Client that contextFor stored in the context, so both must agree on
    // that type.
    static_cast<Client*>(info)->events.push_back(event);
}

// Builds a registration context whose retain and release only count their calls in the client;
// retain hands the same pointer back. The version is a parameter so that a test can present one
// the stream refuses.
ns::StreamClientContext contextFor(Client& client, long version = 0)
{
    ns::StreamClientContext context;
    context.version = version;
    context.info = &client;
    context.retain = [](const void* info) -> const void* {
        ++static_cast<Client*>(const_cast<void*>(info))->retains;
        return info;
    };
    context.release = [](const void* info) { ++static_cast<Client*>(const_cast<void*>(info))->releases; };
    return context;
}

TEST(MultipartBodyStreamTest, PartsAreReadInTurnAndEmptyOnesSkippedInsideOneRead)
{
    auto a = std::make_shared<ProbePart>("abc");
    auto empty = std::make_shared<ProbePart>("");
    auto b = std::make_shared<ProbePart>("defg");
    auto body = Body::multipartbodyStreamWithInputStreams({a, empty, b});
    auto log = std::make_shared<EventLog>();
    body->setDelegate(log);
    // Index -1 means that no part is current, both before the body is opened and after it is
    // closed.
    EXPECT_EQ(body->currentReadStreamIdx(), -1);
    std::uint8_t buffer[64];
    EXPECT_EQ(body->read(buffer, sizeof buffer), -1) << "not open";

    body->open();
    EXPECT_EQ(body->streamStatus(), ns::StreamStatus::Open);
    EXPECT_EQ(a->opens, 1);
    EXPECT_EQ(empty->opens, 0) << "later parts wait";
    // Only 3 bytes come back although 64 fit: a read ends with the part that supplied data, even
    // when more parts follow.
    ASSERT_EQ(body->read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, buffer + 3), "abc");
    // This one call gets 0 from the first part and closes it, opens the empty part, gets 0 again
    // and closes that, then opens the third and returns its 4 bytes. A caller therefore never sees
    // a 0 in the middle of the body, which it would take for the end.
    ASSERT_EQ(body->read(buffer, sizeof buffer), 4) << "never joins two parts";
    EXPECT_EQ(std::string(buffer, buffer + 4), "defg");
    EXPECT_EQ(a->closes, 1);
    EXPECT_EQ(empty->closes, 1);
    EXPECT_EQ(b->closes, 0);
    // The last part is closed only when a read finds it empty, not when its final byte is handed
    // out; that is why its close count was still 0 above.
    EXPECT_EQ(body->read(buffer, sizeof buffer), 0);
    EXPECT_EQ(body->streamStatus(), ns::StreamStatus::AtEnd);
    EXPECT_EQ(b->closes, 1);
    // One open event, one bytes-available event for each of the two reads that returned data, and
    // one end event. Passing the empty part leaves no trace in the log.
    EXPECT_EQ(log->events,
              (std::vector<ns::StreamEvent>{ns::StreamEventOpenCompleted, ns::StreamEventHasBytesAvailable,
                                            ns::StreamEventHasBytesAvailable, ns::StreamEventEndEncountered}));
    body->close();
    EXPECT_EQ(body->streamStatus(), ns::StreamStatus::Closed);
    EXPECT_EQ(body->currentReadStreamIdx(), -1);
    EXPECT_EQ(b->closes, 1) << "a passed part is not closed twice";

    // The availability query walks past exhausted parts the same way.
    auto first = std::make_shared<ProbePart>("");
    auto second = std::make_shared<ProbePart>("x");
    auto query = Body::multipartbodyStreamWithInputStreams({first, second});
    EXPECT_FALSE(query->hasBytesAvailable()) << "not open";
    query->open();
    EXPECT_TRUE(query->hasBytesAvailable());
    // The query is not a passive look: it moved the body from the empty part 0 to part 1, so
    // asking about availability changes the stream's state.
    EXPECT_EQ(query->currentReadStreamIdx(), 1);
    ASSERT_EQ(query->read(buffer, sizeof buffer), 1);
    // Asking after the last byte is enough to bring the body to its end; no further read returning
    // 0 is needed.
    EXPECT_FALSE(query->hasBytesAvailable());
    EXPECT_EQ(query->streamStatus(), ns::StreamStatus::AtEnd);

    // Nothing to send is at its end once opened.
    auto none = Body::multipartbodyStreamWithInputStreams({});
    // With no parts there is nothing a read could exhaust, so opening has to set the end status
    // itself.
    none->open();
    EXPECT_EQ(none->streamStatus(), ns::StreamStatus::AtEnd);
    EXPECT_EQ(none->read(buffer, sizeof buffer), 0);
    EXPECT_FALSE(none->hasBytesAvailable());
}

TEST(MultipartBodyStreamTest, AFailingPartPutsTheBodyInErrorWithoutBeingClosedAgain)
{
    auto good = std::make_shared<ProbePart>("ok");
    auto bad = std::make_shared<ProbePart>("", true);
    auto body = Body::multipartbodyStreamWithInputStreams({good, bad});
    auto log = std::make_shared<EventLog>();
    body->setDelegate(log);
    Client client;
    auto context = contextFor(client);
    // The client asks for error events alone, while the delegate has no mask; comparing the two
    // logs afterwards shows that the mask filters one and not the other.
    ASSERT_TRUE(body->setCFClientFlags(ns::StreamEventErrorOccurred, clientCallback, &context));
    body->open();
    std::uint8_t buffer[16];
    EXPECT_EQ(body->read(buffer, sizeof buffer), 2);
    // The good part is exhausted within this call, so the body moves on to the bad one and passes
    // its -1 through, together with the part's own error object.
    EXPECT_EQ(body->read(buffer, sizeof buffer), -1) << "the failing part's count";
    EXPECT_EQ(body->streamStatus(), ns::StreamStatus::Error);
    ASSERT_NE(body->streamError(), nullptr);
    EXPECT_EQ(body->streamError()->domain(), "ProbeDomain");
    EXPECT_EQ(body->streamError()->code(), 42);
    EXPECT_EQ(log->count(ns::StreamEventErrorOccurred), 1);
    EXPECT_EQ(client.events, std::vector<ns::StreamEvent>{ns::StreamEventErrorOccurred})
        << "the client hears only the events of its mask";
    EXPECT_EQ(log->count(ns::StreamEventHasBytesAvailable), 1) << "the delegate hears every event";
    body->close();
    EXPECT_EQ(body->streamStatus(), ns::StreamStatus::Closed);
    // Closing the body after a failure still turns its status to Closed, but the part that failed
    // is left alone.
    EXPECT_EQ(bad->closes, 0);
}

TEST(MultipartBodyStreamTest, ClientRegistrationRetainsItsContextAndRefusesOtherVersions)
{
    auto body = Body::multipartbodyStreamWithInputStreams({part("abc")});
    EXPECT_EQ(body->delegate().get(), body.get()) << "its own delegate by default";
    Client first, second;
    auto context = contextFor(first);
    ASSERT_TRUE(body->setCFClientFlags(ns::StreamEventHasBytesAvailable | ns::StreamEventEndEncountered, clientCallback,
                                       &context));
    EXPECT_EQ(first.retains, 1);

    auto refused = contextFor(second, 1);
    // Version 1 is turned down before anything is touched: the new context is not retained, and
    // the callback already registered keeps working, as the events below show.
    EXPECT_FALSE(body->setCFClientFlags(ns::StreamEventOpenCompleted, clientCallback, &refused));
    EXPECT_EQ(second.retains, 0);
    EXPECT_EQ(first.releases, 0) << "the earlier registration stays";

    std::uint8_t buffer[8];
    body->open();
    body->read(buffer, sizeof buffer);
    // The first read takes all three bytes and the second finds the end, which gives the two
    // events in the mask. The open event also occurred but was not asked for.
    body->read(buffer, sizeof buffer);
    EXPECT_EQ(first.events,
              (std::vector<ns::StreamEvent>{ns::StreamEventHasBytesAvailable, ns::StreamEventEndEncountered}));

    // A missing callback unregisters; the held context is released once.
    ASSERT_TRUE(body->setCFClientFlags(0, nullptr, nullptr));
    EXPECT_EQ(first.releases, 1);
    // Sends an event by hand that the old mask would have let through; the count staying at 2
    // proves the callback is gone.
    body->notifyEvent(ns::StreamEventEndEncountered);
    EXPECT_EQ(first.events.size(), 2u);

    // Released again only by whoever holds it when the stream goes.
    auto held = contextFor(second);
    ASSERT_TRUE(body->setCFClientFlags(ns::StreamEventEndEncountered, clientCallback, &held));
    // Drops the last reference, so the stream's destruction must balance the one retain. The first
    // client's count stays at 1 because its context was already released when it was unregistered.
    body.reset();
    EXPECT_EQ(second.retains, 1);
    EXPECT_EQ(second.releases, 1);
    EXPECT_EQ(first.releases, 1);
}

TEST(MultipartBodyStreamTest, SchedulingGoesToEveryPartInOrder)
{
    ProbePart::schedules.clear();
    ProbePart::unschedules.clear();
    auto a = std::make_shared<ProbePart>("a");
    auto b = std::make_shared<ProbePart>("b");
    auto body = Body::multipartbodyStreamWithInputStreams({a, b});
    ns::testing::ManualClockScope clock;
    body->scheduleInRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Common);
    body->removeFromRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Common);
    // Comparing addresses rather than counts pins the order as well: each list must name the first
    // part, then the second, once each.
    EXPECT_EQ(ProbePart::schedules, (std::vector<const ProbePart*>{a.get(), b.get()}));
    EXPECT_EQ(ProbePart::unschedules, (std::vector<const ProbePart*>{a.get(), b.get()}));
}

// Hands out a body for an upload. It keeps the part contents as strings and builds new streams on
// each call, since a stream that has been read cannot be used for a second attempt.
class MultipartFactory : public VoruzaNetworkHTTPBodyStreamFactory {
public:
    explicit MultipartFactory(std::vector<std::string> parts) : parts_(std::move(parts)) {}
    std::shared_ptr<ns::InputStream> createNewBodyStream() override
    {
        Body::Parts streams;
        for (const auto& p : parts_)
            streams.push_back(part(p));
        return Body::multipartbodyStreamWithInputStreams(std::move(streams));
    }
    // Answers -1 rather than a byte count, so the upload has to work without being told the size
    // by its factory.
    std::int64_t getContentLength() override { return -1; }

private:
    std::vector<std::string> parts_;
};

TEST(MultipartBodyStreamTest, AStreamedBodyReachesTheServerAsItsPartsJoined)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    kittest::TempDir dir;
    ns::testing::FileRoots::use(dir.path());
    auto reachability = std::make_shared<ns::SettableReachabilityProvider>();
    ns::setReachabilityProvider(reachability);

    TestServer server;
    // The handler runs on a server thread while the test waits on its own, so the received body is
    // written under this lock.
    std::mutex mutex;
    std::string received;
    server.server.Post("/render", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        received = req.body;
        res.set_content("rendered", "application/octet-stream");
    });
    server.start();
    // The value already includes the two dashes that multipart syntax puts before a boundary on
    // the wire; the header below names it without them.
    const std::string boundary = "--pelloc-boundary";
    // The list contains an empty part, which must not end the upload early, and one of 200000
    // bytes, which is far more than a small read buffer takes at once.
    std::vector<std::string> parts = {boundary + "\r\n",
                                      "Content-Disposition: form-data; name=\"request\"\r\n\r\n",
                                      "{\"size\":256}",
                                      "",
                                      "\r\n" + boundary + "\r\nContent-Type: image/png\r\n\r\n",
                                      std::string(200000, '\x89'),
                                      "\r\n" + boundary + "--\r\n"};
    std::string joined;
    for (const auto& p : parts)
        joined += p;
    {
        auto service =
            VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(server.url("/")), "com.pelloc.tests", {});
        ns::URLRequest request(*ns::URL::URLWithString("render"));
        request.setHTTPMethod("POST");
        request.setValue("multipart/related; boundary=pelloc-boundary", "Content-Type");
        std::shared_ptr<VoruzaNetworkHTTPResponse> response;
        std::mutex done;
        std::condition_variable answered;
        service->getResponseForDownloadRequestWithBodyStreamFactory(
            request, std::make_shared<MultipartFactory>(parts), dir / "out.bin", 0, {},
            [&](const std::shared_ptr<VoruzaNetworkHTTPResponse>& r) {
                std::lock_guard lock(done);
                response = r;
                answered.notify_all();
            });
        std::unique_lock lock(done);
        // The predicate covers an answer that arrives before the wait begins, as well as spurious
        // wakeups. The callback sets the response under the same mutex, so the notification cannot
        // slip in between the check and the wait.
        ASSERT_TRUE(answered.wait_for(lock, std::chrono::seconds(20), [&] { return response != nullptr; }));
        EXPECT_EQ(response->statusCode(), 200);
    }
    server.stop();
    EXPECT_EQ(received.size(), joined.size());
    // Compared as a plain boolean, so that a mismatch does not print two bodies of over 200000
    // bytes; the sizes are compared separately just above and do get printed.
    EXPECT_TRUE(received == joined);
    // The provider and the file roots are process-wide settings, so they are put back for the
    // tests that follow.
    ns::setReachabilityProvider(nullptr);
    ns::testing::FileRoots::use("");
}

// The reader's pieces: one per found pattern, then what was left when the input ended.
std::vector<std::string> splitWithReader(std::shared_ptr<ns::InputStream> input, const std::string& pattern,
                                         std::size_t bufferLength)
{
    auto reader = VoruzaSearchInptStreamUtil::createWithInputStream(std::move(input), bufferLength);
    std::vector<std::string> pieces;
    // A view into the caller's pattern, not a copy; the pattern stays alive because the reference
    // outlasts the loop.
    std::span<const std::uint8_t> match(reinterpret_cast<const std::uint8_t*>(pattern.data()), pattern.size());
    for (;;) {
        auto out = ns::OutputStream::outputStreamToMemory();
        out->open();
        // Each call writes the bytes up to the next pattern and swallows the pattern itself. The
        // call that finds none writes the remainder and returns false, and that piece is kept too,
        // so n matches give n + 1 pieces: "ABAB" cut at "AB" yields three empty ones.
        bool found = reader->copyInputIntoStream(out.get(), match);
        pieces.push_back(out->dataWrittenToMemory()->toString());
        if (!found)
            break;
    }
    return pieces;
}

// Returns a view of the string's bytes. A temporary argument lives until the end of the full
// expression, so the result may be passed straight into a call but not stored from a literal.
std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(SearchInputStreamTest, PatternsAreFoundAcrossRefillsAndConsumed)
{
    struct Case {
        const char* name;
        std::string input;
        std::string pattern;
        std::size_t buffer;
        std::vector<std::string> pieces;
    };
    // The buffer sizes are chosen to split things awkwardly. In the first case 8 bytes hold seven
    // x's and the A, so the B arrives only with the next refill. In the overlapping case "aaab"
    // fails to match "aab" at offset 0 but matches at offset 1, so the search must step on by one
    // byte after a partial match and not by the length it had compared.
    const std::vector<Case> cases = {
        {"straddles the first buffer's end", "xxxxxxxAByyy", "AB", 8, {"xxxxxxx", "yyy"}},
        {"at the very start", "ABrest", "AB", 8, {"", "rest"}},
        {"back to back", "ABAB", "AB", 3, {"", "", ""}},
        {"never found", "no boundary here at all", "--b", 5, {"no boundary here at all"}},
        {"overlapping candidates", "aaab", "aab", 4, {"a", ""}},
        {"empty input", "", "AB", 8, {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitWithReader(part(c.input), c.pattern, c.buffer), c.pieces) << c.name;

    // A pattern as long as the buffer, or an empty one, is refused at once and consumes nothing.
    auto reader = VoruzaSearchInptStreamUtil::createWithInputStream(part("12345678AB"), 8);
    // The buffer is reported full before any copy has been asked for, which gives the refused
    // calls below something they could have consumed.
    EXPECT_EQ(reader->dataLen(), 8u);
    // Eight pattern bytes against an eight-byte buffer: the pattern has to be strictly shorter
    // than the buffer to be accepted.
    EXPECT_FALSE(reader->copyInputIntoStream(nullptr, bytesOf("12345678")));
    EXPECT_FALSE(reader->copyInputIntoStream(nullptr, bytesOf("")));
    EXPECT_EQ(reader->dataCursor(), 0u);
    EXPECT_EQ(reader->dataLen(), 8u);
    // Without an output the bytes before the pattern are skipped.
    EXPECT_TRUE(reader->copyInputIntoStream(nullptr, bytesOf("AB")));
    // The input ended with the pattern just consumed, so there is nothing left to find. Asking
    // again must give the same answer.
    EXPECT_FALSE(reader->copyInputIntoStream(nullptr, bytesOf("AB")));
    EXPECT_FALSE(reader->copyInputIntoStream(nullptr, bytesOf("AB"))) << "ended for good";
}

// An output stream that takes at most three bytes a write, and fails after `limit` bytes.
class NarrowOutput : public ns::OutputStream {
public:
    explicit NarrowOutput(std::size_t limit = SIZE_MAX) : limit_(limit) {}
    void open() override { setStatus(ns::StreamStatus::Open); }
    void close() override { setStatus(ns::StreamStatus::Closed); }
    long write(const std::uint8_t* buffer, std::size_t length) override
    {
        if (bytes.size() >= limit_)
            return -1;
        // The smallest of three bounds wins. With a limit of 10 and long writes it accepts 3, 3, 3
        // and 1 bytes, and the next call returns -1. A caller that ignored the returned count
        // would lose bytes.
        std::size_t n = std::min<std::size_t>({length, 3, limit_ - bytes.size()});
        bytes.append(reinterpret_cast<const char*>(buffer), n);
        return long(n);
    }
    std::string bytes;

private:
    std::size_t limit_;
};

// A stream that fails its read after its first bytes.
class BreakingInput : public ns::InputStream {
public:
    void open() override { setStatus(ns::StreamStatus::Open); }
    // Only counts; the status is left as it was, so the tests can tell how often the reader closed
    // its input.
    void close() override { ++closes; }
    long read(std::uint8_t* buffer, std::size_t maxLength) override
    {
        // The first read succeeds with at most six bytes and any later one fails, so the error
        // always comes after some data has been delivered.
        if (done_) {
            setError(ns::Error::create("ProbeDomain", 5));
            return -1;
        }
        done_ = true;
        std::size_t n = std::min<std::size_t>(maxLength, 6);
        std::copy_n("abcdef", n, buffer);
        return long(n);
    }
    int closes = 0;

private:
    bool done_ = false;
};

TEST(SearchInputStreamTest, ShortWritesAreRetriedAndReadErrorsEndTheInput)
{
    // Forty bytes before a seven-byte separator, read through a 16-byte buffer, force several
    // refills and many short writes before the match.
    const std::string input = std::string(40, 'p') + "--sep--" + std::string(25, 'q');
    auto reader = VoruzaSearchInptStreamUtil::createWithInputStream(part(input), 16);
    NarrowOutput out;
    out.open();
    EXPECT_TRUE(reader->copyInputIntoStream(&out, bytesOf("--sep--")));
    EXPECT_EQ(out.bytes, std::string(40, 'p'));
    NarrowOutput rest;
    rest.open();
    EXPECT_FALSE(reader->copyInputIntoStream(&rest, bytesOf("--sep--")));
    EXPECT_EQ(rest.bytes, std::string(25, 'q'));

    // The limit of 10 is reached well inside the 40 leading bytes, before the separator can be
    // found. The result is false, the same as for a pattern that does not occur, so the return
    // value alone does not tell the two apart.
    NarrowOutput failing(10);
    failing.open();
    auto second = VoruzaSearchInptStreamUtil::createWithInputStream(part(input), 16);
    EXPECT_FALSE(second->copyInputIntoStream(&failing, bytesOf("--sep--"))) << "the output failed";

    // A read error counts as the end: what is buffered comes out and the input is closed.
    auto breaking = std::make_shared<BreakingInput>();
    // The buffer has room for 16 bytes but the input gives 6 and then fails, so the reader must
    // deal with a partly filled buffer.
    auto third = VoruzaSearchInptStreamUtil::createWithInputStream(breaking, 16);
    NarrowOutput got;
    got.open();
    EXPECT_FALSE(third->copyInputIntoStream(&got, bytesOf("zz")));
    EXPECT_EQ(got.bytes, "abcdef");
    EXPECT_EQ(breaking->closes, 1);
}

TEST(SearchInputStreamTest, OverRandomInputsItSplitsAsPythonDoes)
{
    // Few letters, so patterns occur often, straddle refills and overlap themselves.
    std::mt19937 random(51);
    // The modulus is 5, the number of letters in the literal, so its terminating zero is never
    // picked.
    auto text = [&](std::size_t length) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i)
            s.push_back("ab-\r\n"[random() % 5]);
        return s;
    };
    struct Case {
        std::string input, pattern;
        std::size_t buffer;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 300; ++i) {
        Case c;
        // One to six letters, never none, because both the reader and Python's split refuse an
        // empty separator.
        c.pattern = text(1 + random() % 6);
        c.input = text(random() % 400);
        // At least one byte more than the pattern, the smallest size the reader accepts. Every
        // third case adds at most 4, to provoke refills in the middle of a match: a three-letter
        // pattern then gets a buffer of 4 to 7 bytes. The others add up to 64.
        c.buffer = c.pattern.size() + 1 + random() % (i % 3 == 0 ? 4 : 64);
        cases.push_back(std::move(c));
    }
    kittest::TempDir dir;
    std::ostringstream inputs;
    for (const auto& c : cases) {
        // Two strings in braces become a JSON array. Dumping it escapes the carriage returns and
        // newlines in the data, so each case stays on a single line of the file.
        nlohmann::json line = {c.input, c.pattern};
        inputs << line.dump() << "\n";
    }
    dir.write("cases.jsonl", inputs.str());
    int status = 0;
    // Python's bytes split serves as the reference: it searches from the left, does not let
    // matches overlap, and returns one empty piece for empty input, as the reader is expected to.
    // Each result is printed as one line of JSON, in the order of the cases.
    std::string out = kittest::python(dir,
                                      "import json, os, sys\n"
                                      "cases = os.path.join(os.path.dirname(sys.argv[0]), 'cases.jsonl')\n"
                                      "for line in open(cases):\n"
                                      "    data, sep = (t.encode() for t in json.loads(line))\n"
                                      "    print(json.dumps([p.decode() for p in data.split(sep)]))\n",
                                      &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string line;
    std::size_t index = 0;
    while (std::getline(lines, line)) {
        // Stops surplus output lines from indexing past the cases; the comparison after the loop
        // catches too few.
        ASSERT_LT(index, cases.size());
        const auto& c = cases[index++];
        auto expected = nlohmann::json::parse(line).get<std::vector<std::string>>();
        EXPECT_EQ(splitWithReader(part(c.input), c.pattern, c.buffer), expected)
            << "input " << nlohmann::json(c.input).dump() << " pattern " << nlohmann::json(c.pattern).dump()
            << " buffer " << c.buffer;
    }
    EXPECT_EQ(index, cases.size());
}

} // namespace
