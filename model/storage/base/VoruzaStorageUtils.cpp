/*
 * Computes MD5 checksums and supplies the storage code's small helpers for identifiers, JSON
 * bodies, file moves and flags, container copies and href escaping. The asynchronous checksum
 * calls turn their input into a stream and meet in one queued block, which runs the synchronous
 * stream hash and passes its result to the completion handler. That queue is shared by all of them
 * and limits how many run together. The file helpers work through the default file manager.
 */
#include "model/storage/base/VoruzaStorageUtils.h"

#include "model/network/base/Base64Encoding.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/files/Stream.h"
#include "platform/foundation/objects/UUID.h"
#include "platform/security/Digest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <unistd.h>

namespace {

constexpr std::size_t kReadBufferSize = 65536;

// Encodes the 16 raw digest bytes, not their hexadecimal text: with standard padding that is 24
// characters ending in "==", against 32 hexadecimal digits.
std::string base64Of(const sec::MD5Digest& digest)
{
    return Base64Encoding::encode(ns::Data(digest.data(), digest.size()));
}

// The limit and name are set inside the static's initializer, so no caller can get a queue that is
// not yet configured. Callers receive a copy of the pointer; the heap-allocated original is never
// released.
std::shared_ptr<ns::OperationQueue> checksumQueue()
{
    // Never destroyed: checksums may still be running while the process exits.
    static auto* queue = [] {
        auto* q = new std::shared_ptr<ns::OperationQueue>(ns::OperationQueue::create());
        (*q)->setMaxConcurrentOperationCount(4);
        (*q)->setName("com.voruza.qj.storage.md5");
        return q;
    }();
    return *queue;
}

} // namespace

std::optional<std::string> VoruzaStorageUtils::MD5HashFromStream(const std::shared_ptr<ns::InputStream>& stream,
                                                                 std::int64_t* numBytes, ns::ErrorPtr* error)
{
    std::int64_t count = 0;
    // Zeroed before the early return below, so the caller's count is defined on every path.
    if (numBytes)
        *numBytes = 0;
    // On the heap, since 64 KiB is a large share of a small thread stack; nothrow turns a failed
    // allocation into the nullopt below.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kReadBufferSize]);
    // Here the result is nullopt with `error` left untouched, and the stream is never opened.
    if (!buffer || !stream)
        return std::nullopt;
    sec::MD5 digest;
    stream->open();
    bool failed = false;
    for (;;) {
        long n = stream->read(buffer.get(), kReadBufferSize);
        if (n == 0)
            break;
        if (n < 0) {
            failed = true;
            break;
        }
        // Only the n bytes just read: after a short read, older bytes still follow them in the
        // buffer. With full reads, a 100,000-byte stream is hashed as 65,536 and then 34,464
        // bytes.
        digest.update(std::span<const std::uint8_t>(buffer.get(), std::size_t(n)));
        count += n;
    }
    // Asked for before closing, so the answer cannot depend on what close() does to the stream's
    // state.
    ns::ErrorPtr streamError = failed ? stream->streamError() : nullptr;
    stream->close();
    // After a failure this is the number of bytes hashed before the failing read.
    if (numBytes)
        *numBytes = count;
    if (failed) {
        // A stream that fails without saying why still fails: the caller gets an error either way.
        if (error)
            *error = streamError ? streamError : ns::Error::posix(EIO);
        return std::nullopt;
    }
    return base64Of(digest.finish());
}

void VoruzaStorageUtils::MD5HashFromStream(const std::shared_ptr<ns::InputStream>& stream,
                                           MD5Completion completionHandler)
{
    // The block shares ownership of the stream, so the caller may drop its pointer at once, but
    // must not read from it meanwhile: both would take bytes from the same position.
    checksumQueue()->addOperationWithBlock([stream, completionHandler = std::move(completionHandler)] {
        std::int64_t numBytes = 0;
        ns::ErrorPtr error;
        // Runs even without a handler; the stream is then still read and closed, and the result
        // dropped.
        auto checksum = MD5HashFromStream(stream, &numBytes, &error);
        if (completionHandler)
            completionHandler(std::move(checksum), numBytes, std::move(error));
    });
}

void VoruzaStorageUtils::MD5HashOfFile(const std::string& path, MD5Completion completionHandler)
{
    MD5HashFromStream(ns::InputStream::inputStreamWithFileAtPath(path), std::move(completionHandler));
}

void VoruzaStorageUtils::MD5HashOfData(const ns::Data& data, MD5Completion completionHandler)
{
    MD5HashFromStream(ns::InputStream::inputStreamWithData(data), std::move(completionHandler));
}

std::optional<std::string> VoruzaStorageUtils::MD5HashOfString(std::string_view text, bool hexEncoding)
{
    sec::MD5 digest;
    // substr() clips the last piece to what is left: 70,000 bytes go in as 65,536 and 4,464, with
    // the same digest as in one piece.
    for (std::size_t at = 0; at < text.size(); at += kReadBufferSize) {
        auto piece = text.substr(at, kReadBufferSize);
        digest.update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
    }
    auto bytes = digest.finish();
    // Both forms yield a string, so the optional returned here is never empty.
    return hexEncoding ? sec::hexString(bytes) : base64Of(bytes);
}

std::string VoruzaStorageUtils::generateUuid()
{
    return ns::UUID::create().UUIDString();
}

std::optional<ns::Value> VoruzaStorageUtils::JSONObjectWithData(const std::optional<ns::Data>& data,
                                                                ns::ErrorPtr* error)
{
    // Only a missing body is caught here; one that is present but empty goes on to the parser.
    if (!data) {
        if (error)
            *error = ns::Error::create(VoruzaAssetErrorDomain, VoruzaAssetErrorMissingJSONData);
        return std::nullopt;
    }
    return ns::JSONSerialization::JSONObjectWithData(*data, error);
}

std::optional<ns::Value> VoruzaStorageUtils::JSONObjectWithDataReadingRecords(const std::optional<ns::Data>& data,
                                                                              const ns::JSONRecordsReading& records,
                                                                              ns::ErrorPtr* error)
{
    if (!data) {
        if (error)
            *error = ns::Error::create(VoruzaAssetErrorDomain, VoruzaAssetErrorMissingJSONData);
        return std::nullopt;
    }
    return ns::JSONSerialization::JSONObjectWithDataReadingRecords(data->view(), records, error);
}

std::uint64_t VoruzaStorageUtils::currentMemoryUsage()
{
    return ns::residentMemory();
}

bool VoruzaStorageFileUtils::moveFileAtomicallyFrom(const std::string& source, const std::string& to,
                                                    ns::ErrorPtr* withError)
{
    auto fm = ns::FileManager::defaultManager();
    // An existing destination implies an existing folder, so this route creates none.
    if (fm->attributesOfItemAtPath(to))
        return fm->replaceItemAtPath(to, source, withError);
    // A parent that cannot be made shows in the move's own error.
    std::string parent = ns::path::deletingLastComponent(to);
    if (!parent.empty())
        (void)fm->createDirectoryAtPath(parent, true);
    return fm->moveItemAtPath(source, to, withError);
}

bool VoruzaStorageFileUtils::touch(const std::string& path, ns::ErrorPtr* withError)
{
    return ns::FileManager::defaultManager()->setModificationDate(path, ns::Date::now(), withError);
}

bool VoruzaStorageFileUtils::setReadOnly(const std::string& path, ns::ErrorPtr* withError)
{
    return ns::FileManager::defaultManager()->setImmutable(path, true, withError);
}

bool VoruzaStorageFileUtils::clearReadOnly(const std::string& path, ns::ErrorPtr* withError)
{
    return ns::FileManager::defaultManager()->setImmutable(path, false, withError);
}

namespace {

// Stops at the first failure: items already visited stay cleared, the rest keep their flag.
// Running it again is harmless, because cleared items are passed over.
[[nodiscard]] bool clearBelow(ns::FileManager& fm, const std::string& directory, ns::ErrorPtr* error)
{
    auto names = fm.contentsOfDirectoryAtPath(directory, error);
    if (!names)
        return false;
    for (const std::string& name : *names) {
        std::string item = ns::path::appendingComponent(directory, name);
        // An item that vanishes after the listing has no attributes to read, which ends the walk
        // with false.
        auto attributes = fm.attributesOfItemAtPath(item, error);
        if (!attributes)
            return false;
        // A link's permissions are its target's: changing them would reach outside the tree.
        if (attributes->type == ns::FileAttributes::Type::SymbolicLink)
            continue;
        if (attributes->immutable && !fm.setImmutable(item, false, error))
            return false;
        if (attributes->type == ns::FileAttributes::Type::Directory && !clearBelow(fm, item, error))
            return false;
    }
    return true;
}

} // namespace

bool VoruzaStorageFileUtils::recursivelyClearAnyReadOnlyFlagsInDirectory(const std::string& directory,
                                                                         ns::ErrorPtr* withError)
{
    auto fm = ns::FileManager::defaultManager();
    bool isDirectory = false;
    // Nothing to clear counts as success, and `withError` is not set.
    if (!fm->fileExistsAtPath(directory, &isDirectory) || !isDirectory)
        return true;
    return clearBelow(*fm, directory, withError);
}

ns::DictionaryPtr VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(const ns::DictionaryPtr& dictionary)
{
    return dictionary ? dictionary->deepCopy() : nullptr;
}

ns::ArrayPtr VoruzaStorageCopyUtils::deepMutableCopyOfArray(const ns::ArrayPtr& array)
{
    return array ? array->deepCopy() : nullptr;
}

std::string VoruzaStorageUtils::URLTextOfHref(std::string_view href)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(href.size());
    for (const char character : href) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and spoil the
        // range test and the table index below.
        const auto byte = static_cast<unsigned char>(character);
        // The strict bounds drop controls, space, DEL and all non-ASCII bytes; the string lists
        // nine printable characters to escape as well. '%' is not among them, so "%20" stays "%20"
        // and does not become "%2520".
        const bool carried = byte > 0x20 && byte < 0x7F && std::strchr("\"<>\\^`{|}", byte) == nullptr;
        if (carried) {
            out += character;
        } else {
            // High half first, then low. "é" is the bytes C3 A9 in UTF-8 and becomes "%C3%A9": C3
            // >> 4 is 12, giving 'C', and C3 & 15 is 3, giving '3'.
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}
