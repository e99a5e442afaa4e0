/*
 * Checks the life cycle of input and output streams: created unopened, opened, used, then closed,
 * with the status and error examined along the way. Reads and writes return a byte count, or -1
 * when the stream cannot be used; a read returns 0 at the end. The same reading checks run over
 * memory and over a file, so both kinds must behave alike. File tests work in a TempDir, which
 * removes what they wrote.
 */
#include "platform/foundation/files/Stream.h"

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

using namespace ns;

namespace {

// Reads a stream to its end in pieces of `piece` bytes; -1 pieces end it early.
std::vector<std::uint8_t> drain(InputStream& s, std::size_t piece, long* last = nullptr)
{
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buf(piece);
    for (;;) {
        long n = s.read(buf.data(), buf.size());
        // Stored before the loop can break, so the caller can tell a normal end (0) from a failure
        // (-1).
        if (last)
            *last = n;
        if (n <= 0)
            break;
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    }
    return out;
}

} // namespace

TEST(StreamTest, DataAndFileStreamsYieldTheirBytesThenTheEnd)
{
    nstest::TempDir dir;
    // Larger than the 65536-byte buffer used below, so the content cannot arrive in a single read.
    // Neighbouring bytes differ, which makes a lost or shifted byte visible.
    std::vector<std::uint8_t> bytes(70000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 31 + 7);
    ASSERT_TRUE(Data(bytes).writeToFile(dir / "f", true));

    for (auto stream :
         {InputStream::inputStreamWithData(Data(bytes)), InputStream::inputStreamWithFileAtPath(dir / "f")}) {
        std::uint8_t b;
        EXPECT_EQ(stream->read(&b, 1), -1) << "not open yet";
        // Reading too early fails without putting the stream into the Error state, so it can still
        // be opened.
        EXPECT_EQ(stream->streamStatus(), StreamStatus::NotOpen);
        stream->open();
        EXPECT_EQ(stream->streamStatus(), StreamStatus::Open);
        long last = 0;
        EXPECT_EQ(drain(*stream, 65536, &last), bytes);
        EXPECT_EQ(last, 0);
        EXPECT_EQ(stream->streamStatus(), StreamStatus::AtEnd);
        // Reading again at the end keeps returning 0 and does not turn into an error.
        EXPECT_EQ(stream->read(&b, 1), 0);
        stream->close();
        EXPECT_EQ(stream->streamStatus(), StreamStatus::Closed);
        EXPECT_EQ(stream->streamError(), nullptr);
    }

    auto empty = InputStream::inputStreamWithData(Data());
    empty->open();
    EXPECT_TRUE(drain(*empty, 16).empty());
    EXPECT_EQ(empty->streamStatus(), StreamStatus::AtEnd);
}

TEST(StreamTest, MissingFileFailsOnOpenWithThePosixError)
{
    nstest::TempDir dir;
    auto stream = InputStream::inputStreamWithFileAtPath(dir / "missing");
    stream->open();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Error);
    // An ASSERT, since the next lines dereference the error.
    ASSERT_NE(stream->streamError(), nullptr);
    EXPECT_EQ(stream->streamError()->domain(), kPOSIXErrorDomain);
    EXPECT_EQ(stream->streamError()->code(), ENOENT);
    std::uint8_t b;
    EXPECT_EQ(stream->read(&b, 1), -1);
    stream->close();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Error) << "closing keeps the failure";

    // A folder opens but cannot be read.
    auto folder = InputStream::inputStreamWithFileAtPath(dir.path());
    folder->open();
    // The error comes from the read and not from open, so the read has to come before streamError
    // is examined.
    EXPECT_EQ(folder->read(&b, 1), -1);
    ASSERT_NE(folder->streamError(), nullptr);
    EXPECT_EQ(folder->streamError()->code(), EISDIR);
}

TEST(StreamTest, OutputStreamsWriteToMemoryAndFiles)
{
    nstest::TempDir dir;
    auto memory = OutputStream::outputStreamToMemory();
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(memory->write(abc, 3), -1) << "not open yet";
    memory->open();
    EXPECT_EQ(memory->write(abc, 3), 3);
    EXPECT_EQ(memory->write(abc, 2), 2);
    // The bytes can be fetched while the stream is still open. Writes of 3 and 2 bytes add up to
    // "abcab", which also shows that the rejected early write left nothing behind.
    EXPECT_EQ(memory->dataWrittenToMemory()->toString(), "abcab");
    memory->close();
    EXPECT_EQ(memory->write(abc, 1), -1);

    auto file = OutputStream::outputStreamToFileAtPath(dir / "out", false);
    // Only a memory stream has collected data to hand out; a file stream gives an empty result.
    EXPECT_FALSE(file->dataWrittenToMemory());
    file->open();
    EXPECT_EQ(file->write(abc, 3), 3);
    file->close();
    // With true the existing content is kept, so "abc" plus one byte becomes "abca".
    auto appended = OutputStream::outputStreamToFileAtPath(dir / "out", true);
    appended->open();
    EXPECT_EQ(appended->write(abc, 1), 1);
    appended->close();
    EXPECT_EQ(Data::dataWithContentsOfFile(dir / "out")->toString(), "abca");
    // With false the file is emptied by opening alone, without a single write.
    auto truncating = OutputStream::outputStreamToFileAtPath(dir / "out", false);
    truncating->open();
    truncating->close();
    EXPECT_EQ(Data::dataWithContentsOfFile(dir / "out")->length(), 0u);

    // Missing parent folders are not created, so open fails.
    auto nowhere = OutputStream::outputStreamToFileAtPath(dir / "no/such/folder", false);
    nowhere->open();
    EXPECT_EQ(nowhere->streamStatus(), StreamStatus::Error);
    EXPECT_EQ(nowhere->streamError()->code(), ENOENT);
    EXPECT_EQ(nowhere->write(abc, 1), -1);
}
