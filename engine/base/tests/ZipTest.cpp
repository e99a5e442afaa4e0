/*
 * Covers the zip layer from both sides: archives from ZipArchiver are read by unzip, zipinfo and
 * ZipUnarchiver, and damaged or missing ones must raise ZipFault. writeSample supplies an archive
 * to all three tests, with a short entry at level 0 and a long compressed one. Entries are used
 * one at a time: opened, read or written, and closed before the next.
 */
#include "engine/base/zip/ZipArchiver.h"
#include "engine/base/zip/ZipUnarchiver.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace zip_test {

namespace {

using base::testing::TemporaryDirectory;

void put(base::Sink& sink, const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    sink.write(p, p + bytes.size());
}

// Reads in chunks of up to 1000 bytes until a read returns 0, so long entries are drained over
// several calls.
std::string readAll(base::SequentialDataProvider& p)
{
    std::string out;
    char buf[1000];
    while (unsigned long n = p.read(buf, sizeof buf))
        out.append(buf, n);
    return out;
}

std::string writeSample(const TemporaryDirectory& dir)
{
    std::string path = dir.file("sample.zip");
    base::ZipArchiver archiver;
    archiver.open(path);
    archiver.openFile("Stored", false);
    put(archiver, "level zero");
    archiver.closeFile();
    archiver.openFile("big", true);
    // The numbers 0 to 19999 joined give 88890 characters, far more than one read in readAll
    // takes.
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += std::to_string(i);
    put(archiver, big);
    archiver.closeFile();
    archiver.close();
    // Closing twice must not throw.
    archiver.close();
    return path;
}

TEST(ZipArchiver, WritesDeflateEntriesThatPeersRead)
{
    TemporaryDirectory dir;
    std::string path = writeSample(dir);
    int status = -1;
    base::testing::run("unzip -tq '" + path + "'", &status);
    EXPECT_EQ(status, 0);
    std::string listing = base::testing::run("zipinfo -v '" + path + "'");
    // Both entries are deflate, the first at level zero.
    size_t deflated = 0;
    std::istringstream lines(listing);
    // Adds 1 for a line that names both the method and deflate, so an entry with another method
    // would leave the count below 2.
    for (std::string line; std::getline(lines, line);)
        deflated += line.find("compression method:") != std::string::npos && line.find("deflated") != std::string::npos;
    EXPECT_EQ(deflated, 2u) << listing;
    EXPECT_EQ(base::testing::run("unzip -p '" + path + "' Stored"), "level zero");
}

TEST(ZipUnarchiver, FindsEntriesByExactNameAndRereadsAfterRewind)
{
    TemporaryDirectory dir;
    std::string path = writeSample(dir);
    base::ZipUnarchiver unarchiver;
    unarchiver.open(path);
    EXPECT_EQ(unarchiver.openFile("stored"), nullptr);
    EXPECT_EQ(unarchiver.openFile("missing"), nullptr);

    auto entry = unarchiver.openFile("Stored");
    ASSERT_TRUE(entry);
    EXPECT_EQ(readAll(*entry), "level zero");
    entry->rewind();
    // Skipping the 6 bytes of "level " leaves "zero".
    EXPECT_EQ(entry->advance(6), 6u);
    EXPECT_EQ(readAll(*entry), "zero");
    unarchiver.closeFile();

    auto big = unarchiver.openFile("big");
    ASSERT_TRUE(big);
    std::string first = readAll(*big);
    big->rewind();
    EXPECT_EQ(readAll(*big), first);
    EXPECT_EQ(first.substr(0, 5), "01234");
    unarchiver.closeFile();

    try {
        big->retain();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "ZipUnarchiver::DataProvider cannot be retained");
    }
    unarchiver.close();
    unarchiver.close();
}

TEST(ZipUnarchiver, FailuresAreZipFaults)
{
    TemporaryDirectory dir;
    base::ZipUnarchiver unarchiver;
    EXPECT_THROW(unarchiver.open(dir.file("missing.zip")), base::ZipFault);
    base::testing::writeFile(dir.file("junk.zip"), "this is no zip archive at all");
    EXPECT_THROW(unarchiver.open(dir.file("junk.zip")), base::ZipFault);

    // A damaged entry fails its read or its CRC check, never silently.
    std::string path = writeSample(dir);
    std::string bytes = base::testing::readFile(path);
    auto at = bytes.find("level zero");
    ASSERT_NE(at, std::string::npos);
    // Level 0 keeps the text readable in the file; changing one letter leaves the recorded CRC of
    // the old text behind.
    bytes[at] = 'L';
    base::testing::writeFile(path, bytes);
    unarchiver.open(path);
    auto entry = unarchiver.openFile("Stored");
    ASSERT_TRUE(entry);
    // The changed bytes come out of the read as they are; the mismatch shows when the entry is
    // closed, so a caller must close it before relying on the data.
    EXPECT_EQ(readAll(*entry), "Level zero");
    EXPECT_THROW(unarchiver.closeFile(), base::ZipFault);

    base::ZipArchiver archiver;
    EXPECT_THROW(archiver.open(dir.file("missing/out.zip")), base::ZipFault);
    // With no archive open, an entry cannot be started.
    EXPECT_THROW(archiver.openFile("x", true), base::ZipFault);
}

} // namespace

} // namespace zip_test
