#pragma once

#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ns {
class InputStream;
}

// Content checksums, identifiers, the JSON reader of the storage service's bodies and the process's
// memory size.
class VoruzaStorageUtils {
public:
    VoruzaStorageUtils() = delete;

    // Checksum (or nullopt), the bytes read and the stream's error; on one of the checksum queue's threads.
    using MD5Completion =
        std::function<void(std::optional<std::string> checksum, std::int64_t numBytes, ns::ErrorPtr error)>;

    // The Base64 MD5 of everything the stream yields, read in 64 KiB pieces; nullopt and the stream's
    // error when a read fails. The byte count is set either way.
    static std::optional<std::string> MD5HashFromStream(const std::shared_ptr<ns::InputStream>& stream,
                                                        std::int64_t* numBytes, ns::ErrorPtr* error);
    // The same on the checksum queue, which runs at most four at a time.
    static void MD5HashFromStream(const std::shared_ptr<ns::InputStream>& stream, MD5Completion completionHandler);
    static void MD5HashOfFile(const std::string& path, MD5Completion completionHandler);
    static void MD5HashOfData(const ns::Data& data, MD5Completion completionHandler);
    // Of the text's UTF-8 bytes: 32 lower-case hexadecimal digits, or Base64.
    static std::optional<std::string> MD5HashOfString(std::string_view text, bool hexEncoding);

    // A new random UUID, upper-case, 8-4-4-4-12.
    static std::string generateUuid();

    // Any JSON value; nullopt with the parser's error for bytes that are not JSON, and with asset error 11
    // (no user information) when there are no bytes.
    static std::optional<ns::Value> JSONObjectWithData(const std::optional<ns::Data>& data, ns::ErrorPtr* error);
    // The same for a listing read only as far as its request asked (ns::JSONRecordsReading).
    static std::optional<ns::Value> JSONObjectWithDataReadingRecords(const std::optional<ns::Data>& data,
                                                                     const ns::JSONRecordsReading& records,
                                                                     ns::ErrorPtr* error);

    // The resident size of the process in bytes; all ones when it cannot be read.
    static std::uint64_t currentMemoryUsage();

    // An href as URL text. Escaped asset names keep their Unicode letters as they are ("é", Greek), which a URL
    // cannot carry: those bytes, and any other a URL cannot hold, are percent-encoded here; escapes and
    // delimiters already there stay as they are.
    static std::string URLTextOfHref(std::string_view href);
};

// File operations of the local composite storage. Each returns false with the file manager's error on
// failure.
class VoruzaStorageFileUtils {
public:
    VoruzaStorageFileUtils() = delete;

    // Replaces an existing destination in one step of the file system (a copy beside it first when the
    // source lives on another one); otherwise makes the destination's folders and moves the source there.
    [[nodiscard]] static bool moveFileAtomicallyFrom(const std::string& source, const std::string& to,
                                                     ns::ErrorPtr* withError);
    // Sets the modification date to now.
    [[nodiscard]] static bool touch(const std::string& path, ns::ErrorPtr* withError);
    // The immutable flag, kept in the write permission bits.
    [[nodiscard]] static bool setReadOnly(const std::string& path, ns::ErrorPtr* withError);
    [[nodiscard]] static bool clearReadOnly(const std::string& path, ns::ErrorPtr* withError);
    // Clears the flag of every item below the folder (not of the folder itself), depth first, without
    // following links. A path that is no folder gives true.
    [[nodiscard]] static bool recursivelyClearAnyReadOnlyFlagsInDirectory(const std::string& directory,
                                                                          ns::ErrorPtr* withError);
};

// Deep mutable copies of JSON containers: every dictionary and array inside is copied too.
class VoruzaStorageCopyUtils {
public:
    VoruzaStorageCopyUtils() = delete;
    static ns::DictionaryPtr deepMutableCopyOfDictionary(const ns::DictionaryPtr& dictionary);
    static ns::ArrayPtr deepMutableCopyOfArray(const ns::ArrayPtr& array);
};
