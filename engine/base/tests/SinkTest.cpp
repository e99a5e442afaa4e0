/*
 * Checks the byte sinks, which are chained so that each passes its output to the next, and the
 * file classes at the end of such chains. A recording sink at the end shows what a buffer or
 * Base64 stage passes on and when, with flush pushing out the remainder. File sinks write to a
 * temporary file and replace the destination at close, so the tests look at the directory before
 * and after. Size limits and the device /dev/full provoke real write errors, which must arrive as
 * faults carrying the system's code.
 */
#include "engine/base/text/Base64Decoder.h"
#include "engine/base/text/Base64Encoder.h"
#include "engine/base/streams/Buffer.h"
#include "engine/base/streams/BufferedFileStreamSink.h"
#include "engine/base/Fault.h"
#include "engine/base/files/FileHandle.h"
#include "engine/base/files/FilePath.h"
#include "engine/base/streams/FileStreamSink.h"
#include "engine/base/streams/MemorySink.h"

#include "platform/foundation/objects/Error.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <stdexcept>
#include <unistd.h>

namespace {

using base::testing::readFile;
using base::testing::TemporaryDirectory;
using base::testing::writeFile;

// Records every write and flush it receives.
class RecordingSink : public base::Sink {
public:
    void write(const unsigned char* begin, const unsigned char* end) override
    {
        writes.emplace_back(begin, end);
        all.append(begin, end);
    }
    void flush() override { ++flushes; }

    std::vector<std::string> writes;
    std::string all;
    int flushes = 0;
};

void put(base::Sink& sink, const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    sink.write(p, p + bytes.size());
}

// Gives -1 for a fault without a platform error, a value that matches none of the expected codes.
int errnoOf(const base::Fault& fault)
{
    return fault.error() ? static_cast<int>(fault.error()->code()) : -1;
}

TEST(Buffer, PassesFullBlocksAndTheRestAtFlush)
{
    RecordingSink next;
    // With blocks of four, the first put passes "0123" and holds back "456"; the second completes
    // "4567" and leaves "89" for the flush.
    base::Buffer buffer(&next, 4);
    put(buffer, "0123456");
    put(buffer, "789");
    EXPECT_EQ(next.writes, (std::vector<std::string>{"0123", "4567"}));
    buffer.flush();
    EXPECT_EQ(next.writes, (std::vector<std::string>{"0123", "4567", "89"}));
    EXPECT_EQ(next.flushes, 1);
    buffer.flush();
    // With nothing held back, a second flush adds no empty write.
    EXPECT_EQ(next.writes.size(), 3u);
}

TEST(MemorySink, CollectsEverythingAcrossGrowth)
{
    base::MemorySink sink;
    std::string expected;
    // Pieces of one to seven bytes, 1197 in all, so the sink's memory has to grow while earlier
    // content is kept.
    for (int i = 0; i < 300; ++i) {
        std::string piece(i % 7 + 1, static_cast<char>('a' + i % 26));
        put(sink, piece);
        expected += piece;
    }
    // The size is passed along because the sink's bytes are not assumed to end with a null.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sink.ptr()), sink.size()), expected);
}

TEST(Base64, EncodesPaddedGroupsAndFullBlocks)
{
    for (auto [input, output] : std::vector<std::pair<std::string, std::string>>{
             {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}, {"abcd", "YWJjZA=="}}) {
        RecordingSink next;
        base::Base64Encoder encoder(&next);
        put(encoder, input);
        encoder.flush();
        EXPECT_EQ(next.all, output);
        EXPECT_EQ(next.flushes, 1);
        // The encoder resets at flush and can be used again.
        put(encoder, "abc");
        encoder.flush();
        // The second group starts afresh: bits or padding left from the first input would change
        // "YWJj".
        EXPECT_EQ(next.all, output + "YWJj");
    }

    RecordingSink next;
    base::Base64Encoder encoder(&next);
    // 3072 bytes are 1024 groups of three and become 4096 characters, passed on in one write
    // before any flush. The flush below then finds nothing left to write.
    put(encoder, std::string(3072, 'x'));
    ASSERT_EQ(next.writes.size(), 1u);
    EXPECT_EQ(next.writes[0].size(), 4096u);
    encoder.flush();
    EXPECT_EQ(next.writes.size(), 1u);
}

TEST(Base64, DecoderSkipsForeignBytesAndFinishesShortGroups)
{
    // Spaces, line ends and other foreign characters are skipped wherever they stand. "YWI"
    // decodes without its padding, while a lone "Y" carries six bits, too few for a byte, and
    // gives nothing.
    for (auto [input, output] : std::vector<std::pair<std::string, std::string>>{
             {"YW Jj\n", "abc"}, {"YQ==", "a"}, {"YWI=", "ab"}, {"YWI", "ab"}, {"Y", ""}, {"*Y%W=J\tj", "abc"}}) {
        RecordingSink next;
        base::Base64Decoder decoder(&next);
        put(decoder, input);
        decoder.flush();
        EXPECT_EQ(next.all, output) << input;
        EXPECT_EQ(next.flushes, 1);
    }
}

TEST(Base64, MatchesTheSystemEncoderForEveryLengthUpTo5000)
{
    TemporaryDirectory dir;
    std::mt19937 random(42);
    std::string data(5000, '\0');
    for (auto& c : data)
        c = static_cast<char>(random());
    writeFile(dir.file("data"), data);
    // Python's encoder gives every prefix's encoding, one a line, in one process: a process for each length
    // would cost seconds.
    int status = -1;
    // The script stands in single quotes for the shell, so it uses double quotes inside; the
    // doubled backslash lets Python, not C++, turn \n into a line end.
    base::testing::run(ns::testing::python3() +
                           " -c 'import base64, sys\n"
                           "data = open(sys.argv[1], \"rb\").read()\n"
                           "with open(sys.argv[2], \"w\") as out:\n"
                           "    for n in range(len(data) + 1):\n"
                           "        out.write(base64.b64encode(data[:n]).decode() + \"\\n\")' '" +
                           dir.file("data") + "' '" + dir.file("encoded") + "'",
                       &status);
    ASSERT_EQ(status, 0);
    std::istringstream expected(readFile(dir.file("encoded")));

    // Line n of the output, counted from zero, belongs to the first n bytes. The first line is
    // empty, and getline still succeeds on it.
    for (size_t n = 0; n <= data.size(); ++n) {
        std::string line;
        ASSERT_TRUE(std::getline(expected, line)) << "length " << n;
        RecordingSink encoded;
        base::Base64Encoder encoder(&encoded);
        put(encoder, data.substr(0, n));
        encoder.flush();
        ASSERT_EQ(encoded.all, line) << "length " << n;

        // The encoded text goes back through the decoder, so both directions are checked at each
        // length.
        RecordingSink decoded;
        base::Base64Decoder decoder(&decoded);
        put(decoder, encoded.all);
        decoder.flush();
        ASSERT_EQ(decoded.all, data.substr(0, n)) << "length " << n;
    }
}

TEST(FilePath, FileDirectory)
{
    // The directory keeps its trailing slash and a bare name gives an empty string, so directory
    // plus file name forms a usable path in both cases.
    for (auto [path, directory] : std::vector<std::pair<std::string, std::string>>{
             {"a/b/c.svg", "a/b/"}, {"c.svg", ""}, {"a/b/", "a/b/"}, {"", ""}, {"/x", "/"}})
        EXPECT_EQ(base::FilePath::fileDirectory(path), directory) << path;
}

TEST(FileStreamSink, ReplacesTheDestinationOnlyWhenClosed)
{
    TemporaryDirectory dir;
    std::string destination = dir.file("page.svg");
    writeFile(destination, "old");
    {
        base::BufferedFileStreamSink sink;
        sink.open(destination);
        put(sink, std::string(10000, 'n'));
        // Even with 10000 bytes put, readers of the destination still see the old content until
        // close.
        EXPECT_EQ(readFile(destination), "old");
        sink.close();
    }
    EXPECT_EQ(readFile(destination), std::string(10000, 'n'));
    EXPECT_EQ(base::testing::listDirectory(dir.path()), std::vector<std::string>{"page.svg"});

    {
        base::BufferedFileStreamSink abandoned;
        abandoned.open(destination);
        put(abandoned, "half a docu");
        // Flush moves the bytes along but does not commit them. Leaving the scope without close
        // drops the temporary file and keeps the previous page.
        abandoned.flush();
    }
    EXPECT_EQ(readFile(destination), std::string(10000, 'n'));
    EXPECT_EQ(base::testing::listDirectory(dir.path()), std::vector<std::string>{"page.svg"});
}

TEST(FileStreamSink, TwoWritersOfOneFileUseTheirOwnTemporaryFiles)
{
    TemporaryDirectory dir;
    std::string destination = dir.file("out.txt");
    // Both sinks are open on one destination at once; a shared temporary name would mix their
    // bytes or let one rename away the other's file.
    base::FileStreamSink first, second;
    first.open(destination);
    second.open(destination);
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    // The temporary file lies in the destination's own folder, which keeps the rename within one
    // file system.
    EXPECT_EQ(base::FilePath::fileDirectory(first.temporaryPath()), dir.path() + "/");
    put(first, "first writer");
    put(second, "second writer");
    first.close();
    EXPECT_EQ(readFile(destination), "first writer");
    // The last close wins as a whole: the content is the second writer's alone, with nothing of
    // the first.
    second.close();
    EXPECT_EQ(readFile(destination), "second writer");
    EXPECT_EQ(base::testing::listDirectory(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(FileStreamSink, FailuresAreFaultsWithThePlatformErrorAndKeepTheDestination)
{
    TemporaryDirectory dir;
    base::FileStreamSink sink;
    try {
        sink.open(dir.file("missing/out.txt"));
        FAIL();
    } catch (const base::Fault& fault) {
        EXPECT_EQ(errnoOf(fault), ENOENT);
    }

    // The rename over a non-empty folder fails: the folder and its content must survive it.
    std::string destination = dir.file("busy");
    ASSERT_EQ(::mkdir(destination.c_str(), 0755), 0);
    writeFile(destination + "/keep", "kept");
    // The sink whose open failed above is used again. Opening succeeds even though the destination
    // is a folder, so the failure comes only at close.
    sink.open(destination);
    put(sink, "new");
    EXPECT_THROW(sink.close(), base::Fault);
    EXPECT_EQ(readFile(destination + "/keep"), "kept");
    EXPECT_EQ(base::testing::listDirectory(dir.path()), std::vector<std::string>{"busy"});
}

TEST(FileStreamSink, ADiskThatFillsPartWayIsAFaultAndKeepsTheDestination)
{
    TemporaryDirectory dir;
    std::string destination = dir.file("layer.svg");
    writeFile(destination, "old");
    // A file size limit makes the kernel cut one write short and refuse the next, as a filling disk does.
    struct rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    // Must come before the limit is set: by default SIGXFSZ ends the process instead of letting
    // write fail with EFBIG.
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    struct rlimit limit = saved;
    // The loop below offers 30000 bytes, three times what the limit lets through.
    limit.rlim_cur = 10000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    int error = 0;
    {
        // The sink's scope ends before the limit is restored, so its cleanup has to work while the
        // limit still holds.
        base::BufferedFileStreamSink sink;
        sink.open(destination);
        try {
            for (int i = 0; i < 10; ++i)
                put(sink, std::string(3000, 'n'));
            sink.close();
        } catch (const base::Fault& fault) {
            error = errnoOf(fault);
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    // The variable starts at 0, so a save that wrongly succeeds fails here too.
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(readFile(destination), "old");
    EXPECT_EQ(base::testing::listDirectory(dir.path()), std::vector<std::string>{"layer.svg"});
}

TEST(NSOutputStreamSink, AFullDiskIsAFault)
{
    // The device opens normally, but writes to it fail with ENOSPC, which stands in for a full
    // disk.
    int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    base::NSOutputStreamSink sink(fd);
    try {
        // The fault is expected from this write itself, with no flush or close to bring it out.
        put(sink, "bytes that do not fit");
        FAIL();
    } catch (const base::Fault& fault) {
        EXPECT_EQ(errnoOf(fault), ENOSPC);
    }
    ::close(fd);
}

TEST(FileHandle, ReadsAndWritesInPlace)
{
    TemporaryDirectory dir;
    std::string path = dir.file("history.txt");
    writeFile(path, "0123456789");
    base::FileHandle handle;
    unsigned char bytes[16] = {};
    // On a handle that isn't open, read returns 0 and write does nothing; neither throws.
    EXPECT_EQ(handle.read(bytes, 4), 0u);
    handle.write(reinterpret_cast<const unsigned char*>("zz"), 2);

    handle.open(path);
    try {
        handle.open(path);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "File Handle already opened.");
    }
    EXPECT_EQ(handle.read(bytes, 4), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "0123");
    // Reading and writing share one position: after four bytes are read, "ab" replaces "45", and
    // the next read gets only the four bytes "6789" although 16 were asked for.
    handle.write(reinterpret_cast<const unsigned char*>("ab"), 2);
    EXPECT_EQ(handle.read(bytes, 16), 4u);
    handle.close();
    EXPECT_EQ(readFile(path), "0123ab6789");
}

TEST(FileHandle, OpenAndWriteFailuresAreFaultsWithThePlatformError)
{
    TemporaryDirectory dir;
    base::FileHandle handle;
    try {
        handle.open(dir.file("missing"));
        FAIL();
    } catch (const base::Fault& fault) {
        EXPECT_EQ(errnoOf(fault), ENOENT);
    }
    // The failed open left the handle closed, so it can be opened again without the logic_error
    // for a handle already in use.
    handle.open("/dev/full");
    try {
        handle.write(reinterpret_cast<const unsigned char*>("x"), 1);
        FAIL();
    } catch (const base::Fault& fault) {
        EXPECT_EQ(errnoOf(fault), ENOSPC);
    }
}

} // namespace
