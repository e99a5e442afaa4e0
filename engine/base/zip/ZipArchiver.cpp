/*
 * Writes zip archives through minizip, with the open archive kept in handle_. After open(), an
 * entry is written either as openFile(), write(), closeFile(), where minizip compresses, or as
 * openRawFile(), write(), closeRawFile() with data that deflateEntry() has compressed beforehand.
 * close() finishes the archive and reports failure by throwing. Calls that need an archive throw
 * ZipFault when none is open.
 */
#include "engine/base/zip/ZipArchiver.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <minizip/zip.h>
#include <zlib.h>

namespace base {

namespace {

// minizip writes through stdio, which leaves the cause of a failed write (a full disk) in errno.
[[noreturn]] void zipFailure(const std::string& path)
{
    // Callers set errno to 0 just before the minizip call, so a value found here does not stem
    // from earlier work. If it is still 0, the fault carries no cause.
    if (errno != 0)
        throw ZipFault(Fault::fromErrno(errno, path).error());
    throw ZipFault();
}

} // namespace

ZipArchiver::~ZipArchiver()
{
    // The result is ignored because a destructor must not throw. Call close() to learn whether the
    // archive was finished properly.
    if (handle_)
        zipClose(static_cast<zipFile>(handle_), nullptr);
}

void ZipArchiver::open(const std::string& path)
{
    // One archive at a time: close() has to come before another open().
    if (handle_)
        throw ZipFault();
    path_ = path;
    errno = 0;
    handle_ = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!handle_)
        zipFailure(path_);
}

void ZipArchiver::openFile(const std::string& name, bool compress)
{
    if (!handle_)
        throw ZipFault();
    errno = 0;
    int rc = zipOpenNewFileInZip(static_cast<zipFile>(handle_), name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                 Z_DEFLATED, compress ? Z_DEFAULT_COMPRESSION : 0);
    if (rc != ZIP_OK)
        zipFailure(path_);
}

void ZipArchiver::write(const unsigned char* begin, const unsigned char* end)
{
    if (!handle_)
        throw ZipFault();
    while (begin < end) {
        // minizip takes the length as an unsigned int, so larger data goes in pieces. 3 GiB, for
        // instance, is written as 2147483647 and then 1073741825 bytes.
        auto n = static_cast<unsigned>(std::min<std::size_t>(end - begin, INT_MAX));
        errno = 0;
        if (zipWriteInFileInZip(static_cast<zipFile>(handle_), begin, n) != ZIP_OK)
            zipFailure(path_);
        begin += n;
    }
}

void ZipArchiver::closeFile()
{
    if (!handle_)
        throw ZipFault();
    errno = 0;
    if (zipCloseFileInZip(static_cast<zipFile>(handle_)) != ZIP_OK)
        zipFailure(path_);
}

void ZipArchiver::openRawFile(const std::string& name)
{
    if (!handle_)
        throw ZipFault();
    errno = 0;
    // The final 1 selects raw mode: minizip stores the written bytes as they are and cannot work
    // out the original size and checksum, so closeRawFile() has to supply both.
    int rc = zipOpenNewFileInZip2(static_cast<zipFile>(handle_), name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1);
    if (rc != ZIP_OK)
        zipFailure(path_);
}

void ZipArchiver::closeRawFile(std::uint64_t size, std::uint32_t crc)
{
    // `size` and `crc` describe the data before compression, not the bytes given to write().
    if (!handle_)
        throw ZipFault();
    errno = 0;
    if (zipCloseFileInZipRaw(static_cast<zipFile>(handle_), size, crc) != ZIP_OK)
        zipFailure(path_);
}

void ZipArchiver::deflateEntry(const unsigned char* begin, const unsigned char* end, std::vector<unsigned char>& out,
                               std::uint32_t& crc)
{
    // The stream minizip sets up for a compressed entry: raw deflate, default memory level and strategy.
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ZipFault();
    const auto size = static_cast<std::size_t>(end - begin);
    // The bound normally spares any growth, and the extra bytes keep the buffer from being empty,
    // which doubling could never enlarge.
    out.resize(deflateBound(&stream, static_cast<uLong>(size)) + 64);
    std::size_t produced = 0;
    std::uint64_t check = crc32(0, nullptr, 0);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const auto in = static_cast<uInt>(std::min<std::size_t>(end - begin, UINT_MAX));
        check = crc32_z(check, begin, in);
        stream.next_in = const_cast<unsigned char*>(begin);
        stream.avail_in = in;
        begin += in;
        // Z_FINISH goes with the last piece only. Empty input takes it in the first round and
        // still gives a valid, empty deflate stream.
        const int flush = begin == end ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may hold more, so it is called again with fresh room;
        // the last piece also repeats until the stream has ended.
        do {
            if (produced == out.size())
                out.resize(out.size() * 2);
            const auto room = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, UINT_MAX));
            // Set anew each time, since a resize may have moved the buffer.
            stream.next_out = out.data() + produced;
            stream.avail_out = room;
            rc = deflate(&stream, flush);
            produced += room - stream.avail_out;
            if (rc == Z_STREAM_ERROR) {
                deflateEnd(&stream);
                throw ZipFault();
            }
        } while (stream.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        // `begin` has already moved past this piece, so input left over here would be lost from
        // the entry.
        if (flush != Z_FINISH && stream.avail_in != 0) {
            deflateEnd(&stream);
            throw ZipFault();
        }
    }
    deflateEnd(&stream);
    out.resize(produced);
    crc = static_cast<std::uint32_t>(check);
}

void ZipArchiver::close()
{
    if (!handle_)
        return;
    auto* handle = static_cast<zipFile>(handle_);
    // Cleared first, so that if the close fails and throws, the destructor does not close the same
    // handle again.
    handle_ = nullptr;
    errno = 0;
    if (zipClose(handle, nullptr) != ZIP_OK)
        zipFailure(path_);
}

} // namespace base
