/*
 * Exercises the core's support code piece by piece: the order in which the read-write lock lets
 * threads in, which errors a client hears and which are thrown, the enforce macro, the small
 * pattern matcher, the dump text and the MD5 digest. The lock test runs real threads and steers
 * them by the lock's own waiting counts, never by time. The first error test drives a callback
 * that records its calls, the second the one inside XMPMeta. Tests that build an XMPMeta call
 * InitializeCore first.
 */
#include "model/xmp/xmp_sdk/xmpcore/tests/XMPTestSupport.h"

#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <atomic>
#include <cstring>
#include <latch>
#include <mutex>
#include <thread>

using namespace xmptest;

namespace {

// Spins (yielding, never sleeping) until the lock has this many waiters.
void AwaitWaiting(XMP_ReadWriteLock& lock, XMP_Int32 readers, XMP_Int32 writers)
{
    for (;;) {
        XMP_Int32 r = 0, w = 0;
        lock.GetWaiting(&r, &w);
        // The match is exact and there is no time limit, so wait only for counts that stay put
        // once they are reached.
        if (r == readers && w == writers)
            return;
        std::this_thread::yield();
    }
}

// Threads queue up one after another as writer, reader, writer behind two readers who hold the
// lock. Each is seen waiting before the next starts, so the arrival order is fixed and the
// recorded order can only come from the lock's own rule.
TEST(ReadWriteLock, WaitingWritersGoBeforeNewAndWaitingReaders)
{
    XMP_ReadWriteLock lock;
    std::mutex orderGuard;
    std::vector<std::string> order;
    // The list has a mutex of its own, so recording does not rely on the lock under test.
    auto record = [&](const char* who) {
        std::lock_guard<std::mutex> hold(orderGuard);
        order.push_back(who);
    };

    // Two readers share the lock.
    lock.Acquire(false);
    // The first latch proves that reader2 got in while this thread also holds the lock; the second
    // keeps it inside until the queue is complete.
    std::latch secondReaderIn(1), secondReaderOut(1);
    std::thread reader2([&] {
        XMP_AutoLock hold(&lock, false);
        secondReaderIn.count_down();
        secondReaderOut.wait();
    });
    secondReaderIn.wait();

    // Counted down before each thread asks for the lock, so it tells only that the threads run;
    // the waiting counts tell that they are blocked.
    std::latch started(3);
    std::thread writer1([&] {
        started.count_down();
        XMP_AutoLock hold(&lock, true);
        record("writer");
    });
    AwaitWaiting(lock, 0, 1);

    // A new reader waits although only readers hold the lock.
    std::thread reader3([&] {
        started.count_down();
        XMP_AutoLock hold(&lock, false);
        record("reader");
    });
    AwaitWaiting(lock, 1, 1);
    // Arrives after reader3 and must still get the lock before it.
    std::thread writer2([&] {
        started.count_down();
        XMP_AutoLock hold(&lock, true);
        record("writer");
    });
    AwaitWaiting(lock, 1, 2);
    started.wait();
    {
        std::lock_guard<std::mutex> hold(orderGuard);
        EXPECT_TRUE(order.empty());
    }

    // Both shared holds have to end before a writer can enter: this one, and reader2's once its
    // latch opens.
    lock.Release();
    secondReaderOut.count_down();
    reader2.join();
    writer1.join();
    writer2.join();
    reader3.join();
    EXPECT_EQ(order, (std::vector<std::string>{"writer", "writer", "reader"}));

    // A holder whose lock was let go early releases nothing.
    {
        XMP_AutoLock hold(&lock, true);
        lock.Release();
        // Without this the destructor would release the lock a second time. Clearing the pointer
        // tells it that nothing is held.
        hold.lock = nullptr;
    }
    // This can be taken only if the block above left the lock free; otherwise the test would hang
    // here.
    XMP_AutoLock again(&lock, true);
}

// Stands in for a client: the test sets whether it can be notified and what it answers, and each
// call is kept for checking. The list is mutable because the overridden methods are const.
struct RecordingCallback : GenericErrorCallback {
    bool CanNotify() const override { return enabled; }
    bool ClientCallbackWrapper(XMP_StringPtr, XMP_ErrorSeverity severity, XMP_Int32 cause,
                               XMP_StringPtr message) const override
    {
        calls.push_back({severity, cause, message});
        return answer;
    }
    struct Call {
        XMP_ErrorSeverity severity;
        XMP_Int32 cause;
        std::string message;
    };
    bool enabled = true;
    bool answer = true;
    mutable std::vector<Call> calls;
};

TEST(ErrorNotification, LimitAndSeverityDecideWhoHearsAndWhetherToGoOn)
{
    // One notification and its expected outcome: answer is what the client returns, heard whether
    // the client was called at all, raised whether NotifyClient threw.
    struct Step {
        XMP_ErrorSeverity severity;
        bool answer;
        bool heard;
        bool raised;
    };
    struct Case {
        const char* name;
        bool enabled;
        XMP_Uns32 limit;
        std::vector<Step> steps;
    };
    // Severity 0 is recoverable. With limit one, the first error is heard and the second goes past
    // silently. Severity 1 is higher, so the count restarts and it is heard and raised; its repeat
    // is unheard but still raised. A later 0 is below the highest severity seen and stays unheard.
    // That holds even with count to spare: in the fourth case the severity 2 uses one of two, yet
    // the severity 1 after it is not heard.
    const Case cases[] = {
        {"limit one: the second recoverable error goes unheard and on",
         true,
         1,
         {{0, true, true, false},
          {0, true, false, false},
          {1, true, true, true},
          {1, true, false, true},
          {0, true, false, false}}},
        {"no limit hears everything", true, 0, {{0, true, true, false}, {0, true, true, false}, {2, true, true, true}}},
        {"a client saying no stops a recoverable error", true, 2, {{0, false, true, true}, {0, true, true, false}}},
        {"a raised severity restarts the count",
         true,
         2,
         {{1, true, true, true},
          {1, true, true, true},
          {1, true, false, true},
          {2, true, true, true},
          {1, true, false, true},
          {0, true, false, false}}},
        {"no client: recoverable goes on, the rest is raised",
         false,
         1,
         {{0, true, false, false}, {1, true, false, true}, {3, true, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One callback serves all steps of a case, so the count and highest severity carry over
        // and the order of the steps matters.
        RecordingCallback callback;
        callback.enabled = c.enabled;
        callback.limit = c.limit;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(i);
            callback.answer = step.answer;
            const size_t before = callback.calls.size();
            // A fresh error for each step, because one that is already marked as notified would
            // not be shown again.
            XMP_Error error(kXMPErr_BadXML, "Some text");
            bool raised = false;
            try {
                callback.NotifyClient(step.severity, error, "file");
            } catch (const XMP_Error& thrown) {
                raised = true;
                EXPECT_EQ(thrown.GetID(), kXMPErr_BadXML);
                EXPECT_STREQ(thrown.GetErrMsg(), "Some text");
                // The mark depends on there being a client, not on the client being called: the
                // second step of the first case is unheard and still marked.
                EXPECT_EQ(thrown.IsNotified(), c.enabled);
            }
            EXPECT_EQ(callback.calls.size() > before, step.heard);
            EXPECT_EQ(raised, step.raised);
            EXPECT_EQ(error.IsNotified(), c.enabled);
        }
    }

    // An error that already reached the client is not shown again, and is raised unless recoverable.
    RecordingCallback callback;
    // No limit, so the silence after the first call can only come from the error's own mark.
    callback.limit = 0;
    XMP_Error error(kXMPErr_BadRDF, "Once");
    EXPECT_THROW(callback.NotifyClient(kXMPErrSev_FileFatal, error), XMP_Error);
    EXPECT_THROW(callback.NotifyClient(kXMPErrSev_FileFatal, error), XMP_Error);
    callback.NotifyClient(kXMPErrSev_Recoverable, error);
    EXPECT_EQ(callback.calls.size(), 1u);
}

// Has the wrapper's signature: the core passes it the client's procedure and context, and it makes
// the actual call.
XMP_Bool Bridge(XMPMeta_ErrorCallbackProc client, void* context, XMP_ErrorSeverity severity, XMP_Int32 cause,
                XMP_StringPtr message)
{
    return client(context, severity, cause, message);
}

TEST(ErrorNotification, TheObjectCallbackGoesThroughItsBridgeAndClones)
{
    InitializeCore();
    XMPMeta meta;
    EXPECT_FALSE(meta.errorCallback.CanNotify());
    EXPECT_EQ(meta.errorCallback.limit, 1u);
    // Serves as the callback's context; the callback writes the error's cause into it.
    int heard = 0;
    meta.SetErrorCallback(
        Bridge,
        [](void* context, XMP_ErrorSeverity, XMP_Int32 cause, XMP_StringPtr) {
            *static_cast<int*>(context) = cause;
            return true;
        },
        &heard, 3);
    // Raised by hand, to show that setting a callback starts afresh even when the procedures and
    // context are the same.
    meta.errorCallback.topSeverity = 2;
    meta.SetErrorCallback(meta.errorCallback.wrapperProc, meta.errorCallback.clientProc, &heard, 3);
    EXPECT_EQ(meta.errorCallback.topSeverity, 0);
    XMP_Error error(kXMPErr_BadXMP, "Heard");
    meta.errorCallback.NotifyClient(kXMPErrSev_Recoverable, error);
    EXPECT_EQ(heard, kXMPErr_BadXMP);

    XMPMeta clone;
    meta.Clone(&clone, 0);
    EXPECT_EQ(clone.errorCallback.context, &heard);
    // The count goes along with the clone, so the one notification made above already uses up part
    // of the clone's limit of 3.
    EXPECT_EQ(clone.errorCallback.notifications, 1u);
    EXPECT_EQ(clone.errorCallback.limit, 3u);
}

TEST(Enforce, FailingCheckRaisesSevenWithALastingMessage)
{
    XMP_StringPtr message = nullptr;
    try {
        // The variable's name and the spelling of the condition below are part of the expected
        // message.
        const int err = 1;
        XMP_Enforce(err == 0);
    } catch (const XMP_Error& e) {
        EXPECT_EQ(e.GetID(), kXMPErr_EnforceFailure);
        // The pointer is read only after the error object is gone, so the text must not belong to
        // that object.
        message = e.GetErrMsg();
    }
    ASSERT_NE(message, nullptr);
    const std::string text = message;
    // The text is compared only up to the line number, so code can be added above without breaking
    // the test.
    EXPECT_TRUE(text.starts_with("XMP_Enforce failed: (err == 0) in xmpcore/tests/LibUtilsTests.cpp at line ")) << text;
    XMP_AssertNotifyProc proc = nullptr;
    // Starts as a non-null pointer, so the null expected below must have been written by the call.
    void* refCon = &proc;
    XMP_GetAssertNotify(&proc, &refCon);
    EXPECT_EQ(proc, nullptr);
    EXPECT_EQ(refCon, nullptr);
}

TEST(RegExp, Cases)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // The syntax differs from common regular expressions. \W is a capital letter, \w a small one
    // and \d a digit, so "Ab3" matches and "ab3" does not. Dot and star stand for themselves, as
    // does a backslash before another character or at the end. ^ counts only in front and $ only
    // at the end: "a$b" is plain text. Without ^ the match may start anywhere. Null text matches
    // only the empty pattern.
    const Case cases[] = {
        {"^\\W\\w\\d$", "Ab3", true},
        {"^\\W\\w\\d$", "ab3", false},
        {"^\\W\\w\\d$", "Ab3x", false},
        {"\\W\\w\\d$", "xxAb3", true},
        {".xml", "file.xml", true},
        {".xml", "filexxml", false},
        {".xml", "a.xmlb", true},
        {"^.xml", "a.xml", false},
        {"", "", true},
        {"", "anything", true},
        {"", nullptr, true},
        {"a", nullptr, false},
        {"$", "", true},
        {"$", "x", true},
        {"a$b", "xa$b", true},
        {"x*", "xx", false},
        {"x*", "x*", true},
        {"\\q", "\\q", true},
        {"\\q", "q", false},
        {"^abc", "abcd", true},
        {"abc$", "abcd", false},
        {"\\d\\d", "a1b22", true},
        {"^\\w", "", false},
        {"\\", "a\\", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XMP_RegExp(c.pattern).Match(c.text), c.match)
            << "'" << c.pattern << "' on '" << (c.text ? c.text : "(null)") << "'";
}

std::string Options(XMP_OptionBits options)
{
    std::string out;
    DumpNodeOptions(options, AppendText, &out);
    return out;
}

TEST(Dump, OptionLabelsAndClearStrings)
{
    // Labels run from the highest bit down, and a bit without a name appears as ? and its number.
    // 0x1E00 is bits 12 to 9, hence the four array labels.
    EXPECT_EQ(Options(0), "(0x0)");
    EXPECT_EQ(Options(0x1E00), "(0x1E00 : isLangAlt isAlt isOrdered isArray)");
    EXPECT_EQ(Options(0xFFFFFFFF),
              "(0xFFFFFFFF : schema ?30 ?29 -COMMAS- ?27 ?26 ?25 ?24 ?23 isStale isDerived isStable ?19 isInternal "
              "hasAliases isAlias -AFTER- -BEFORE- isCompact isLangAlt isAlt isOrdered isArray isStruct hasType "
              "hasLang isQual hasQual ?3 ?2 URI ?0)");

    std::string out;
    // Neighbouring bytes from 0x80 up share one pair of brackets, as C3 A9 does. Tab and newline
    // pass through, other control bytes are bracketed, and 0x7F is left as it is.
    DumpClearString("caf\xC3\xA9\tok\n\x01\x7F\x80!", AppendText, &out);
    EXPECT_EQ(out, "caf<C3 A9>\tok\n<01>\x7F<80>!");

    // The first non-zero status stops the dump and is its result.
    InitializeCore();
    XMPMeta meta;
    meta.SetProperty(kXMP_NS_DC, "format", "x", 0);
    int calls = 0;
    const XMP_Status status =
        meta.DumpObject([](void* refCon, XMP_StringPtr,
                           XMP_StringLen) -> XMP_Status { return ++*static_cast<int*>(refCon) == 3 ? 7 : 0; },
                        &calls);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(calls, 3);
}

TEST(Dump, ObjectTreeWithRemarks)
{
    InitializeCore();
    XMPMeta meta;
    meta.tree.name = "about:\xE2\x82\xAC";
    meta.SetProperty(kXMP_NS_DC, "format", "image/png", 0);
    // Setting en-US in an array that does not exist yet also creates an x-default item with the
    // same text, so the dump shows two items.
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "en-US", "Hi", 0);
    meta.SetStructField(kXMP_NS_XMP_MM, "DerivedFrom", kXMP_NS_XMP_ResourceRef, "documentID", "d1", 0);
    // Break one node on purpose so a remark shows.
    meta.tree.children[0]->children[0]->qualifiers.push_back(
        new XMP_Node(meta.tree.children[0]->children[0], "[]", "q", 0));
    // The property itself is flagged properly; the remarks concern the added qualifier, whose name
    // is "[]" and whose options are 0 and so lack the qualifier flag.
    meta.tree.children[0]->children[0]->options |= kXMP_PropHasQualifiers;

    const std::string expected = "Dumping XMPMeta object \"about:<E2 82 AC>\"  (0x0)\n"
                                 "\n"
                                 "   dc:  http://purl.org/dc/elements/1.1/  (0x80000000 : schema)\n"
                                 "      dc:format = \"image/png\"  (0x10 : hasQual)\n"
                                 "** bad qual name => ** bad qual flag =>             [] = \"q\"\n"
                                 "      dc:title  (0x1E00 : isLangAlt isAlt isOrdered isArray)\n"
                                 "         [1] = \"Hi\"  (0x50 : hasLang hasQual)\n"
                                 "               ? xml:lang = \"x-default\"  (0x20 : isQual)\n"
                                 "         [2] = \"Hi\"  (0x50 : hasLang hasQual)\n"
                                 "               ? xml:lang = \"en-US\"  (0x20 : isQual)\n"
                                 "\n"
                                 "   xmpMM:  http://ns.voruza.com/xap/1.0/mm/  (0x80000000 : schema)\n"
                                 "      xmpMM:DerivedFrom  (0x100 : isStruct)\n"
                                 "         stRef:documentID = \"d1\"\n";
    EXPECT_EQ(Dump(meta), expected);
}

TEST(MD5, DigestsThroughThePlatform)
{
    auto hex = [](const unsigned char digest[16]) {
        char out[33];
        // Each pass writes two digits and a zero, and the next pass overwrites that zero; 32
        // digits and the last zero fill the 33 bytes.
        for (int i = 0; i < 16; ++i)
            std::snprintf(out + 2 * i, 3, "%02X", digest[i]);
        return std::string(out);
    };
    unsigned char digest[16];
    MD5_CTX context;
    MD5Init(&context);
    MD5Final(digest, &context);
    // The well-known MD5 digest of empty input.
    EXPECT_EQ(hex(digest), "D41D8CD98F00B204E9800998ECF8427E");

    const char* text = "The quick brown fox jumps over the lazy dog";
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(text), 10);
    // An empty update with a null pointer between the two pieces must not change the digest. The
    // 43 characters are fed as 10 and 33.
    MD5Update(&context, nullptr, 0);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(text) + 10,
              static_cast<unsigned int>(std::strlen(text) - 10));
    MD5Final(digest, &context);
    EXPECT_EQ(hex(digest), "9E107D9D372BB6826BD81D3542A419D6");
}

} // namespace
