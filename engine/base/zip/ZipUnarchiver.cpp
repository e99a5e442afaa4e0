/*
 * Reads zip archives through minizip. openFile() makes an entry the current one of handle_ and
 * returns a DataProvider that reads through that same handle, so a provider follows whichever
 * entry is current and is of use only until closeFile() or close(). Entries are therefore read one
 * after another.
 */
#include "engine/base/zip/ZipUnarchiver.h"

#include "engine/base/zip/ZipArchiver.h"

#include <algorithm>
#include <climits>
#include <minizip/unzip.h>
#include <stdexcept>

namespace base {

void ZipUnarchiver::DataProvider::retain() const
{
    // The provider has no data of its own, only the handle's current entry, so it could not keep
    // its content for a later holder.
    throw std::logic_error("ZipUnarchiver::DataProvider cannot be retained");
}

unsigned long ZipUnarchiver::DataProvider::read(void* destination, unsigned long count)
{
    auto* out = static_cast<unsigned char*>(destination);
    unsigned long total = 0;
    while (total < count) {
        // minizip returns the count as an int, with negative values for errors, so one request
        // stays within INT_MAX.
        auto n = static_cast<unsigned>(std::min<unsigned long>(count - total, INT_MAX));
        int rc = unzReadCurrentFile(static_cast<unzFile>(handle_), out + total, n);
        if (rc < 0)
            throw ZipFault();
        // Zero marks the end of the entry: the caller gets a short count, not an exception.
        if (rc == 0)
            break;
        total += rc;
    }
    return total;
}

unsigned long ZipUnarchiver::DataProvider::advance(unsigned long count)
{
    unsigned char scratch[4096];
    unsigned long skipped = 0;
    // Compressed data cannot be jumped over, so it is read and thrown away: 10000 bytes take reads
    // of 4096, 4096 and 1808. The result is smaller than `count` if the entry ends first.
    while (skipped < count) {
        unsigned long n = read(scratch, std::min<unsigned long>(sizeof scratch, count - skipped));
        if (n == 0)
            break;
        skipped += n;
    }
    return skipped;
}

void ZipUnarchiver::DataProvider::rewind()
{
    auto* handle = static_cast<unzFile>(handle_);
    // Reopening the current entry starts its decompression again from the first byte.
    if (unzCloseCurrentFile(handle) != UNZ_OK || unzOpenCurrentFile(handle) != UNZ_OK)
        throw ZipFault();
}

ZipUnarchiver::~ZipUnarchiver()
{
    if (handle_)
        unzClose(static_cast<unzFile>(handle_));
}

void ZipUnarchiver::open(const std::string& path)
{
    if (handle_)
        throw ZipFault();
    handle_ = unzOpen64(path.c_str());
    if (!handle_)
        throw ZipFault();
}

std::shared_ptr<SequentialDataProvider> ZipUnarchiver::openFile(const std::string& name)
{
    auto* handle = static_cast<unzFile>(handle_);
    if (!handle)
        throw ZipFault();
    int rc = unzGoToFirstFile(handle);
    if (rc != UNZ_OK)
        throw ZipFault();
    // The 1 asks for a case-sensitive match. A missing name gives a null pointer, while other
    // failures throw.
    rc = unzLocateFile(handle, name.c_str(), 1);
    if (rc == UNZ_END_OF_LIST_OF_FILE)
        return nullptr;
    if (rc != UNZ_OK || unzOpenCurrentFile(handle) != UNZ_OK)
        throw ZipFault();
    return std::make_shared<DataProvider>(handle_);
}

void ZipUnarchiver::closeFile()
{
    // minizip checks the CRC here once an entry has been read to its end, so damaged data can
    // surface as a fault at this point.
    if (!handle_ || unzCloseCurrentFile(static_cast<unzFile>(handle_)) != UNZ_OK)
        throw ZipFault();
}

void ZipUnarchiver::close()
{
    if (!handle_)
        return;
    auto* handle = static_cast<unzFile>(handle_);
    // Cleared before closing, so a throw does not lead the destructor to close it twice.
    handle_ = nullptr;
    if (unzClose(handle) != UNZ_OK)
        throw ZipFault();
}

} // namespace base
