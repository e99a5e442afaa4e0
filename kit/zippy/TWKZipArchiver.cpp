/*
 * Creates and extracts zip archives on top of an engine that reports failure by throwing, and
 * turns those exceptions into error objects. Creation opens the archive, adds a file or walks a
 * folder recursively, and closes it. An entry must be put, written and closed before the next
 * begins, and the archive is complete only after its own close. Extraction checks its paths first
 * and then lets the engine's enumerator feed an outputter. Two further functions clear the
 * immutable flag on single items and throughout a folder.
 */
#include "kit/zippy/TWKZipArchiver.h"

#include "kit/zippy/ZipArchiverEngine.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <filesystem>

namespace {

// `reason`, when given, is the failure's cause (the engine's message) as the failure reason.
ns::ErrorPtr cocoaError(long code, const std::string& path, const std::string& reason = {})
{
    auto info = ns::Dictionary::create();
    info->setObject(ns::Value(path), ns::kFilePathErrorKey);
    // An empty reason leaves the key out, so whoever reads the error can tell "no cause known"
    // from an empty text.
    if (!reason.empty())
        info->setObject(ns::Value(reason), ns::kLocalizedFailureReasonErrorKey);
    return ns::Error::create(ns::kCocoaErrorDomain, code, info);
}

// Runs one engine call and maps its outcome: null for success, an error for anything thrown. The
// second handler catches values that are not standard exceptions, which would otherwise escape
// from the methods below.
template <class F> [[nodiscard]] ns::ErrorPtr guarded(F&& step)
{
    try {
        step();
        return nullptr;
    } catch (const std::exception& e) {
        return TWKZipArchiver::errorForException(e);
    } catch (...) {
        return TWKZipArchiver::errorForException(std::runtime_error("unknown"));
    }
}

} // namespace

TWKZipArchiver::TWKZipArchiver() : impl_(std::make_unique<twk::zippy::Archiver>()) {}

// Defined here because destroying the unique_ptr needs the complete engine type, which this file
// gets from the engine's header.
TWKZipArchiver::~TWKZipArchiver() = default;

std::shared_ptr<TWKZipArchiver> TWKZipArchiver::zipArchiver()
{
    return std::make_shared<TWKZipArchiver>();
}

// The code is the same for every exception, so only the failure reason tells one cause from
// another.
ns::ErrorPtr TWKZipArchiver::errorForException(const std::exception& exception)
{
    auto info = ns::Dictionary::create();
    info->setObject(ns::Value(std::string(exception.what())), ns::kLocalizedFailureReasonErrorKey);
    return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError, info);
}

ns::ErrorPtr TWKZipArchiver::open(const std::string& archivePath)
{
    return guarded([&] { impl_->open(archivePath); });
}

ns::ErrorPtr TWKZipArchiver::close()
{
    return guarded([&] { impl_->close(); });
}

// A stored entry is handed over whole in one call, unlike a deflated one, which is begun, filled
// and closed in separate steps.
ns::ErrorPtr TWKZipArchiver::putStoredEntry(const std::string& name, const ns::Data& data)
{
    return guarded([&] { impl_->putStoredEntry(name, data.bytes(), data.length()); });
}

ns::ErrorPtr TWKZipArchiver::putDeflatedEntry(const std::string& name)
{
    // The level is read when the entry begins, so changing it later affects only the entries that
    // follow.
    return guarded([&] { impl_->putDeflatedEntry(name, compressionLevel_); });
}

ns::ErrorPtr TWKZipArchiver::closeEntry()
{
    return guarded([&] { impl_->closeEntry(); });
}

ns::ErrorPtr TWKZipArchiver::writeFile(const std::string& path)
{
    return guarded([&] { impl_->writeFile(path); });
}

ns::ErrorPtr TWKZipArchiver::writeData(const ns::Data& data)
{
    return guarded([&] { impl_->writeData(data.bytes(), data.length()); });
}

ns::ErrorPtr TWKZipArchiver::addItem(const std::string& path, const std::string& name)
{
    bool isDirectory = false;
    // A path that does not exist counts as success and adds nothing. For createArchive this means
    // an archive without entries and a result of true.
    if (!ns::FileManager::defaultManager()->fileExistsAtPath(path, &isDirectory)) {
        return nullptr;
    }
    return isDirectory ? addDirectory(path, name) : addFile(path, name);
}

// Runs the three steps of a deflated entry in order. The first error ends the sequence and is
// returned, so the entry is closed only after its contents were written.
ns::ErrorPtr TWKZipArchiver::addFile(const std::string& path, const std::string& name)
{
    if (auto error = putDeflatedEntry(name)) {
        return error;
    }
    if (auto error = writeFile(path)) {
        return error;
    }
    return closeEntry();
}

ns::ErrorPtr TWKZipArchiver::addDirectory(const std::string& path, const std::string& name)
{
    // A link back to a folder being walked would have the walk go round for ever.
    std::error_code ec;
    // Resolving links gives a folder one spelling however it is reached: a link in /a/b that
    // points to /a resolves to /a, which is already in walking_. If resolving fails, the check is
    // skipped and the listing below decides.
    std::string canonical = std::filesystem::canonical(path, ec).string();
    if (!ec && std::find(walking_.begin(), walking_.end(), canonical) != walking_.end()) {
        return errorForException(std::runtime_error("Failed to get directory contents: " + name));
    }
    // The folder's own entry goes in before its contents, so an empty folder is kept in the
    // archive too.
    if (auto error = guarded([&] { impl_->putDirectoryEntry(name); })) {
        return error;
    }
    auto items = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(path);
    if (!items) {
        return errorForException(std::runtime_error("Failed to get directory contents: " + name));
    }
    // Pushed only after the early returns, so that each push meets its pop below. The list holds
    // just the folders on the way down to this one; two sibling links to the same outside folder
    // are therefore both archived.
    walking_.push_back(canonical);
    // Disk path and archive name grow side by side: item a.txt in /x/docs, named docs, is read
    // from /x/docs/a.txt and stored as docs/a.txt.
    for (const std::string& item : *items) {
        // An item that cannot be added is left out; the walk goes on.
        if (auto error = addItem(ns::path::appendingComponent(path, item), ns::path::appendingComponent(name, item)))
            ns::logDebug("Archive item " + ns::path::appendingComponent(name, item) +
                         " left out: " + error->description());
    }
    walking_.pop_back();
    // Success here means the folder was walked, not that each item got in; items left out appear
    // only in the debug log.
    return nullptr;
}

bool TWKZipArchiver::createArchive(const std::string& archivePath, const std::string& itemPath, ns::ErrorPtr* error)
{
    auto archiver = zipArchiver();
    // If opening fails, the method returns without removing whatever is at archivePath.
    ns::ErrorPtr failure = archiver->open(archivePath);
    if (failure) {
        if (error) {
            *error = failure;
        }
        return false;
    }
    // Only the last path component becomes the name inside the archive, so the folders above the
    // item do not show up in it.
    failure = archiver->addItem(itemPath, ns::path::lastComponent(itemPath));
    if (!failure) {
        failure = archiver->close();
    }
    if (failure) {
        // Not a usable archive: it goes, rather than staying without its central directory.
        archiver.reset();
        // The archiver is released first, so the engine is gone before its file is deleted.
        ns::FileManager::defaultManager()->removeItemOrLog(archivePath);
        if (error) {
            *error = failure;
        }
        return false;
    }
    return true;
}

// Opening and closing with nothing in between yields an archive without entries. The file is
// removed only when the close fails, not when the open does.
bool TWKZipArchiver::createEmptyArchive(const std::string& archivePath, ns::ErrorPtr* error)
{
    auto archiver = zipArchiver();
    ns::ErrorPtr failure = archiver->open(archivePath);
    if (!failure) {
        failure = archiver->close();
        if (failure) {
            archiver.reset();
            ns::FileManager::defaultManager()->removeItemOrLog(archivePath);
        }
    }
    if (failure && error) {
        *error = failure;
    }
    return !failure;
}

// The destination must already be a folder; it is not created here. The error parameter may be
// null, in which case only the result tells of failure.
bool TWKZipUnarchiver::extractArchive(const std::string& archivePath, const std::string& destination,
                                      ns::ErrorPtr* error)
{
    // Returning false from the lambda lets each failing branch report and leave in one statement.
    auto fail = [&](long code, const std::string& path, const std::string& reason = {}) {
        if (error) {
            *error = cocoaError(code, path, reason);
        }
        return false;
    };
    auto fm = std::make_shared<ns::FileManager>();
    if (!fm->fileExistsAtPath(archivePath)) {
        return fail(ns::kFileNoSuchFileError, archivePath);
    }
    bool isDirectory = false;
    if (!fm->fileExistsAtPath(destination, &isDirectory) || !isDirectory) {
        // A missing archive and a missing destination share one code; the path in the error shows
        // which of them it was.
        return fail(ns::kFileNoSuchFileError, destination);
    }
    try {
        twk::zippy::ReadStreamPtr stream = twk::zippy::OpenFileReadStream(archivePath);
        twk::zippy::ZipFileReaderPtr reader = twk::zippy::CreateZipFileReader();
        // A reader that refuses the stream is reported as a corrupt file, while anything thrown
        // during the work becomes an unknown read error.
        if (!reader->Open(stream)) {
            return fail(ns::kFileReadCorruptFileError, archivePath);
        }
        twk::zippy::ArchiveOutputter outputter(destination);
        twk::zippy::SimpleEnumerator enumerator(reader, &outputter, true);
        reader->Enumerate(enumerator);
        // Finishing stays inside the try block, so a failure at this last step is reported like
        // one during the enumeration.
        outputter.Finish();
    } catch (const std::exception& e) {
        return fail(ns::kFileReadUnknownError, archivePath, e.what());
    } catch (...) {
        // No message to keep: the code and the archive's path say what failed.
        return fail(ns::kFileReadUnknownError, archivePath);
    }
    return true;
}

namespace twk {

[[nodiscard]] bool ClearReadOnlyFlagForFile(const std::string& path, ns::ErrorPtr* error)
{
    auto fm = ns::FileManager::defaultManager();
    auto attributes = fm->attributesOfItemAtPath(path, error);
    if (!attributes) {
        return false;
    }
    // An item without the flag is left untouched, so no write is attempted where none is needed.
    if (!attributes->immutable) {
        return true;
    }
    return fm->setImmutable(path, false, error);
}

namespace {

// Works depth first and stops at the first failure, leaving the flags cleared so far as they are.
// Each item's flag is cleared before its contents are visited.
[[nodiscard]] bool clearBelow(const std::string& folder, ns::ErrorPtr* error)
{
    auto fm = ns::FileManager::defaultManager();
    auto items = fm->contentsOfDirectoryAtPath(folder, error);
    if (!items) {
        return false;
    }
    for (const std::string& item : *items) {
        std::string path = ns::path::appendingComponent(folder, item);
        if (!ClearReadOnlyFlagForFile(path, error)) {
            return false;
        }
        auto attributes = fm->attributesOfItemAtPath(path, error);
        if (!attributes) {
            return false;
        }
        // Links are not followed, as the file manager's enumeration does not follow them.
        if (attributes->type == ns::FileAttributes::Type::Directory && !clearBelow(path, error)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Covers everything below the folder but not the folder's own flag, for which
// ClearReadOnlyFlagForFile has to be called separately.
[[nodiscard]] bool ClearReadOnlyFlagsInDirectory(const std::string& folder, ns::ErrorPtr* error)
{
    return clearBelow(folder, error);
}

} // namespace twk
