/*
 * Writes a zip archive through minizip, with handle_ non-null while the archive is open. The calls
 * go in order: open, then openFile, write and closeFile for each entry, and close at the end.
 */
#include "engine/base/ZipArchiver.h"

#include <algorithm>
#include <climits>
#include <minizip/zip.h>
#include <zlib.h>

namespace base {

ZipArchiver::~ZipArchiver()
{
    // The result is dropped here; call close() first to learn whether finishing the archive
    // failed.
    if (handle_)
        zipClose(static_cast<zipFile>(handle_), nullptr);
}

void ZipArchiver::open(const std::string& path)
{
    if (handle_)
        throw ZipFault();
    handle_ = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!handle_)
        throw ZipFault();
}

void ZipArchiver::openFile(const std::string& name, bool compress)
{
    if (!handle_)
        throw ZipFault();
    int rc = zipOpenNewFileInZip(static_cast<zipFile>(handle_), name.c_str(), nullptr, nullptr, 0, nullptr, 0,
                                 nullptr, Z_DEFLATED, compress ? Z_DEFAULT_COMPRESSION : 0);
    if (rc != ZIP_OK)
        throw ZipFault();
}

void ZipArchiver::write(const unsigned char* begin, const unsigned char* end)
{
    if (!handle_)
        throw ZipFault();
    while (begin < end) {
        // The length parameter is an unsigned int, so larger ranges go out in pieces of at most
        // INT_MAX bytes.
        auto n = static_cast<unsigned>(std::min<std::size_t>(end - begin, INT_MAX));
        if (zipWriteInFileInZip(static_cast<zipFile>(handle_), begin, n) != ZIP_OK)
            throw ZipFault();
        begin += n;
    }
}

void ZipArchiver::closeFile()
{
    if (!handle_ || zipCloseFileInZip(static_cast<zipFile>(handle_)) != ZIP_OK)
        throw ZipFault();
}

void ZipArchiver::close()
{
    if (!handle_)
        return;
    auto* handle = static_cast<zipFile>(handle_);
    // Cleared before the call, so the destructor does not close the handle again if this throws.
    handle_ = nullptr;
    if (zipClose(handle, nullptr) != ZIP_OK)
        throw ZipFault();
}

} // namespace base
