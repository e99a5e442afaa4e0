#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Object.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace twk::zippy {
class Archiver;
}

// Writes zip archives entry by entry or from a file or folder tree. Every failure is an error of the
// Cocoa domain with code 512; nothing is raised.
class TWKZipArchiver : public ns::Object {
public:
    TWKZipArchiver();
    // Without close, ends the current entry and closes the file without a central directory.
    ~TWKZipArchiver() override;

    static std::shared_ptr<TWKZipArchiver> zipArchiver();

    [[nodiscard]] ns::ErrorPtr open(const std::string& archivePath);
    [[nodiscard]] ns::ErrorPtr close();
    [[nodiscard]] ns::ErrorPtr putStoredEntry(const std::string& name, const ns::Data& data);
    [[nodiscard]] ns::ErrorPtr putDeflatedEntry(const std::string& name);
    [[nodiscard]] ns::ErrorPtr closeEntry();
    [[nodiscard]] ns::ErrorPtr writeFile(const std::string& path);
    [[nodiscard]] ns::ErrorPtr writeData(const ns::Data& data);
    [[nodiscard]] ns::ErrorPtr addItem(const std::string& path, const std::string& name);
    [[nodiscard]] ns::ErrorPtr addFile(const std::string& path, const std::string& name);
    [[nodiscard]] ns::ErrorPtr addDirectory(const std::string& path, const std::string& name);

    int compressionLevel() const { return compressionLevel_; }
    void setCompressionLevel(int level) { compressionLevel_ = level; }

    // A failed archive is removed, so no file without a central directory is left at the path.
    [[nodiscard]] static bool createArchive(const std::string& archivePath, const std::string& itemPath,
                                            ns::ErrorPtr* error);
    [[nodiscard]] static bool createEmptyArchive(const std::string& archivePath, ns::ErrorPtr* error);
    static ns::ErrorPtr errorForException(const std::exception& exception);

private:
    std::unique_ptr<twk::zippy::Archiver> impl_;
    int compressionLevel_ = -1;
    std::vector<std::string> walking_; // folders of the addDirectory calls in progress
};

class TWKZipUnarchiver : public ns::Object {
public:
    // Codes of the Cocoa domain with the path under NSFilePath: 4 a missing archive or destination folder,
    // 259 not a zip archive, 256 any failure while extracting (a name that leaves the destination, a
    // damaged entry, a write that fails).
    [[nodiscard]] static bool extractArchive(const std::string& archivePath, const std::string& destination,
                                             ns::ErrorPtr* error);
};

namespace twk {
// Give every item below the folder, or the one item, its write permission back before it is deleted.
[[nodiscard]] bool ClearReadOnlyFlagsInDirectory(const std::string& folder, ns::ErrorPtr* error);
[[nodiscard]] bool ClearReadOnlyFlagForFile(const std::string& path, ns::ErrorPtr* error);
} // namespace twk
