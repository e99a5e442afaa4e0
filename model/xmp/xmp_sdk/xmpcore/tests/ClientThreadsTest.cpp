// Run under ThreadSanitizer (-DPELLOC_TSAN=ON): every call on a shared object goes through its lock.

#include "model/xmp/xmp_sdk/xmpcore/tests/ClientTestSupport.h"

#include <atomic>
#include <thread>

using namespace xmpclient;

namespace {

class ClientThreadsTest : public ClientTest {};

// One writer and three readers use the same object at once. Readers accept whatever state they
// meet, and only an XMP_Error counts against them; the array length is checked after the join.
TEST_F(ClientThreadsTest, ReadersAndOneWriterShareAnObject)
{
    SXMPMeta meta;
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "T");
    // The bag has an item before any thread starts, and the writer appends before it deletes, so
    // the array never becomes empty under the readers.
    meta.AppendArrayItem(kNS, "bag", kXMP_PropValueIsArray, "start");
    constexpr int kRounds = 300;
    std::atomic<int> failures{0};

    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            meta.AppendArrayItem(kNS, "bag", kXMP_PropValueIsArray, "item " + std::to_string(i));
            meta.SetProperty_Int(kNS, "round", i);
            if (i % 10 == 0)
                meta.DeleteProperty(kNS, "bag[1]");
            SXMPUtils::DuplicateSubtree(meta, &meta, kNS, "bag", kNS, "copy");
            meta.DeleteProperty(kNS, "copy");
        }
    });
    for (int r = 0; r < 3; ++r) {
        threads.emplace_back([&, r] {
            for (int i = 0; i < kRounds; ++i) {
                try {
                    std::string value, joined, standard;
                    meta.GetProperty(kXMP_NS_DC, "title[1]", &value, nullptr);
                    XMP_Int32 round = 0;
                    meta.GetProperty_Int(kNS, "round", &round, nullptr);
                    SXMPUtils::CatenateArrayItems(meta, kNS, "bag", nullptr, nullptr, 0, &joined);
                    if (r == 0 && i % 20 == 0)
                        SXMPUtils::PackageForJPEG(meta, &standard, nullptr, nullptr);
                    SXMPIterator iter(meta, kNS, "bag");
                    int seen = 0;
                    // The bag keeps growing while it is walked, so the cap of 20 keeps each round
                    // short.
                    while (iter.Next(nullptr, &value) && seen < 20)
                        ++seen;
                    SXMPMeta copy(meta);
                    copy.CountArrayItems(kNS, "bag");
                } catch (const XMP_Error&) {
                    // An exception leaving the thread function would end the whole process, so it
                    // is counted here and reported after the join.
                    ++failures;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    // One starting item plus 300 appended, less 30 deleted at i = 0, 10, up to 290, leaves 271;
    // the bound is 300 - 30 - 2 = 268.
    EXPECT_GT(meta.CountArrayItems(kNS, "bag"), kRounds - kRounds / 10 - 2);
}

TEST_F(ClientThreadsTest, OneObjectInBothRolesIsRefusedWithoutDeadlock)
{
    SXMPMeta meta;
    meta.SetProperty(kNS, "p", "1");
    std::thread other([&] {
        EXPECT_EQ(Raised([&] { SXMPUtils::ApplyTemplate(&meta, meta, 0x02); }),
                  (Failure{4, "Working and template XMP pointers match"}));
        EXPECT_EQ(Raised([&] { SXMPUtils::MergeFromJPEG(&meta, meta); }),
                  (Failure{4, "Full and extended XMP pointers match"}));
    });
    // The thread that met the refusals is gone after this. Had it kept a lock, the calls below
    // would hang.
    other.join();
    // Both locks were left free.
    meta.SetProperty(kNS, "p", "2");
    SXMPUtils::DuplicateSubtree(meta, &meta, kNS, "p", kNS, "q");
    std::string value;
    EXPECT_TRUE(meta.GetProperty(kNS, "q", &value, nullptr));
    EXPECT_EQ(value, "2");
}

} // namespace
