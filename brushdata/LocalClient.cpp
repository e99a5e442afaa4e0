/*
 * Keeps brushes on disk, one folder per brush, and moves them between that store, a resolver cache
 * and zip archives. Loading goes in two steps: a folder's preset file is validated and merged into
 * the cache, then the JSON records of its textures are merged; pixel and SVG data are read later,
 * by GUID. The map from GUID to folder name is filled when a definition loads, and saving,
 * archiving and removing depend on it. Files and imported folders are first built under a
 * temporary name and then renamed, so readers don't meet half-written ones. The methods share one
 * recursive mutex because they call one another while holding it.
 */
#include "brushdata/LocalClient.h"

#include "brushdata/Brush.h"
#include "brushdata/BrushFiles.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/RibbonBrush.h"
#include "brushdata/SVG.h"
#include "brushdata/SampledBrush.h"
#include "brushdata/Texture.h"
#include "brushdata/TypedValue.h"
#include "brushdata/VectorBrush.h"

#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/files/TemporaryFiles.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <strings.h>
#include <utility>
#include <vector>

namespace brushdata {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr std::size_t kCopyBufferBytes = 65536;

// An empty file gives an empty string, while a failed open or read gives nullopt, so callers can
// tell the two apart.
std::optional<std::string> readFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[kCopyBufferBytes];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt a read before any byte arrives; that is no error and the read is
        // simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            if (n < 0)
                return std::nullopt;
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> readText(const std::string& path)
{
    std::optional<std::string> bytes = readFile(path);
    // Cuts the text in place to the length textUpToZero returns. findPresetGUID applies the same
    // cut to archive text, so a preset is validated on the same text before and after import.
    if (bytes)
        bytes->resize(textUpToZero(*bytes).size());
    return bytes;
}

// write may take fewer bytes than it was given, so the loop moves on by what was accepted: if 4096
// of 65536 bytes go out, data advances by 4096 and 61440 remain. A count of zero succeeds without
// a write.
bool writeAll(int fd, const char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of zero counts as failure too; otherwise a descriptor that accepts nothing
        // would keep the loop running.
        if (n <= 0)
            return false;
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// A new temporary file beside path, in the form the start-up sweep knows; -1 on failure.
int createTemporaryBeside(const std::string& path, std::string& temp)
{
    ns::temporaries::removeStaleBeside(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = ns::temporaries::uniqueBeside(path);
        // O_EXCL makes the call fail if the name is already taken, so no other file is opened or
        // truncated by accident.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a name clash is worth another attempt. Any other error, such as a missing folder,
        // would come back each time, so it is returned at once as -1.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Puts a written temporary in place: its bytes reach the disk before its name does.
bool renameIntoPlace(const std::string& temp, const std::string& path)
{
    // The mode given to open is narrowed by the process umask; chmod sets exactly 0644 whatever
    // the umask is.
    bool ok = ::chmod(temp.c_str(), 0644) == 0;
    if (ok) {
        // The writer has already closed the file, so it is opened again just for fsync, which
        // flushes the file's data whichever descriptor is used.
        const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    // Up to here a failure removes the temporary, so callers need not clean up after a false
    // result.
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new name is an entry in the parent folder, which needs its own sync to survive a power
    // loss. If only this step fails the result is false although the file already stands under its
    // final name.
    return ns::temporaries::syncFolderOf(path) == 0;
}

// Replaces a file by way of a temporary beside it, so a failed write leaves the old one whole.
bool replaceFile(const std::string& path, const std::string& bytes)
{
    std::string temp;
    const int fd = createTemporaryBeside(path, temp);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    // close comes first in the expression so that it runs even after a failed write; its own error
    // counts because some file systems report a write error only then.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    return renameIntoPlace(temp, path);
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolder(const std::string& path)
{
    // Creates one level only, so the parent must exist. An existing folder is a success, but a
    // plain file of that name is not.
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isDirectory(path));
}

// A name from outside that may be used as a file of one folder: no separators, not "." or "..".
bool isBareName(const std::string& name)
{
    // The backslash is refused along with the slash, although on this platform it is an ordinary
    // character in a file name.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// The brush files of a typed record in archive order: (metadata, data) per asset.
template <class Record> void addAssetFiles(const Record& record, std::vector<std::string>& names)
{
    if (auto thumbnail = record.GetThumbnail())
        names.insert(names.end(), {thumbnail->JSONURL(), thumbnail->PNGURL()});
    if (auto toolTip = record.GetToolTip())
        names.insert(names.end(), {toolTip->JSONURL(), toolTip->PNGURL()});
    if (auto texture = record.GetTexture())
        names.insert(names.end(), {texture->JSONURL(), texture->PNGURL()});
}

// Owns one minizip read handle and closes it on destruction; copying is deleted because two owners
// would close it twice. The handle also holds the current entry, so info and read act on whatever
// unzGoToFirstFile or unzGoToNextFile chose last, and each walk over the archive has to start from
// the first file again.
class Unzip {
public:
    explicit Unzip(const std::string& path) : file_(unzOpen64(path.c_str())) {}
    ~Unzip()
    {
        if (file_)
            unzClose(file_);
    }
    Unzip(const Unzip&) = delete;
    Unzip& operator=(const Unzip&) = delete;
    // Null when the archive could not be opened; callers check this before they use the other
    // methods.
    unzFile get() const { return file_; }

    // The current entry's name (at most 255 bytes) and declared size.
    bool info(std::string& name, std::uint64_t& size)
    {
        // The buffer is zeroed and minizip is told it is one byte shorter, so the name ends in a
        // zero even when it fills all 255 bytes.
        char buffer[256] = {};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(file_, &info, buffer, sizeof buffer - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        name.assign(buffer);
        size = info.uncompressed_size;
        return true;
    }

    // Streams the current entry through one buffer; false on a read error or once it passes the limit.
    template <class Sink> bool read(Sink sink)
    {
        if (unzOpenCurrentFile(file_) != UNZ_OK)
            return false;
        std::unique_ptr<char[]> buffer(new char[kCopyBufferBytes]);
        std::uint64_t total = 0;
        bool ok = true;
        for (;;) {
            const int n = unzReadCurrentFile(file_, buffer.get(), kCopyBufferBytes);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            total += static_cast<std::uint64_t>(n);
            // The limit is tested on the bytes really unpacked and before the sink sees the chunk,
            // so an entry that declares a small size but unpacks to far more is stopped here. A
            // sink can also end the read by returning false.
            if (total > LocalClient::kMaxEntryBytes || !sink(buffer.get(), static_cast<std::size_t>(n))) {
                ok = false;
                break;
            }
        }
        // A CRC mismatch shows only at close.
        if (unzCloseCurrentFile(file_) != UNZ_OK)
            ok = false;
        return ok;
    }

private:
    unzFile file_;
};

bool isPresetCandidate(const std::string& name)
{
    // Compares just the first 10 characters and ignores case, so a name with the same start and a
    // longer tail is a candidate too.
    return name.size() >= 10 && strncasecmp(name.c_str(), kBrushPresetFileName, 10) == 0;
}

// What the central directory says an archive holds, read before anything of it is written.
struct ArchivePlan {
    std::size_t entries = 0;
    std::size_t presetCandidates = 0;
    std::uint64_t bytesToWrite = 0;
    bool namesCollide = false; // two entries one folder could not tell apart
};

// Walks the directory without unpacking anything. The entry and candidate counts cover each entry
// met, while the byte total and the collision test cover only entries the import would write:
// those with a bare name and an acceptable declared size.
ArchivePlan planArchive(Unzip& zip)
{
    ArchivePlan plan;
    std::set<std::string> folded;
    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
        std::string name;
        std::uint64_t size = 0;
        if (!zip.info(name, size))
            break;
        ++plan.entries;
        if (isPresetCandidate(name))
            ++plan.presetCandidates;
        if (!isBareName(name) || size > LocalClient::kMaxEntryBytes)
            continue;
        plan.bytesToWrite += size;
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Names are compared in lower case: "A.png" and "a.png" both fold to "a.png", so the
        // second insert fails and marks a collision. Two entries with identical names are caught
        // the same way.
        if (!folded.insert(lower).second)
            plan.namesCollide = true;
    }
    return plan;
}

// The GUID of the archive's one preset document; empty when it is not valid.
std::string findPresetGUID(Unzip& zip)
{
    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
        std::string name;
        std::uint64_t size = 0;
        if (!zip.info(name, size))
            break;
        if (!isPresetCandidate(name))
            continue;
        std::string text;
        // The declared size is checked first to avoid unpacking an entry known to be too large;
        // read then enforces the same limit on the real bytes.
        const bool whole = size <= LocalClient::kMaxEntryBytes && zip.read([&](const char* data, std::size_t n) {
            text.append(data, n);
            return true;
        });
        // The first candidate decides the result, and later ones are not tried. The import has
        // already refused archives with more than one.
        return whole ? validateBrushJSON(textUpToZero(text)) : std::string();
    }
    return {};
}

void refuseArchive(const std::string& archivePath, std::string_view why)
{
    ns::logWarning("Brush archive " + archivePath + " not imported: " + std::string(why));
}

bool archiveIsReadable(const std::string& path)
{
    // Opening reads the zip's central directory, so a cut-off file usually fails here. The archive
    // must also hold at least one entry; the entries' contents are not unpacked.
    Unzip zip(path);
    return zip.get() != nullptr && unzGoToFirstFile(zip.get()) == UNZ_OK;
}

} // namespace

void RemoveRecursive(const std::string& path)
{
    struct stat st;
    // lstat does not follow symbolic links, so a link inside a brush folder is itself unlinked and
    // the folder it points to is left alone.
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(path.c_str());
        return;
    }
    if (DIR* dir = ::opendir(path.c_str())) {
        // The names are collected and the folder closed before anything is deleted, so the listing
        // is not disturbed by removals and no descriptor stays open during the recursion.
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        for (const std::string& name : names)
            RemoveRecursive(path + "/" + name);
    }
    ::rmdir(path.c_str());
}

LocalClient::LocalClient(ResolverCache* resolverCache, bool smallTextureBudget)
    : resolverCache_(resolverCache), smallTextureBudget_(smallTextureBudget)
{
}

LocalClient::~LocalClient() = default;

std::string LocalClient::dataDirectory() const
{
    Guard lock(mutex_);
    return dataDirectory_;
}

void LocalClient::setDataDirectory(std::string directory)
{
    Guard lock(mutex_);
    dataDirectory_ = std::move(directory);
}

std::string LocalClient::folderFor(const std::string& guid) const
{
    // Takes no lock, so the caller must hold the mutex. An unknown GUID gives an empty string.
    auto found = folderByGUID_.find(guid);
    return found == folderByGUID_.end() ? std::string() : found->second;
}

void LocalClient::LoadAll()
{
    Guard lock(mutex_);
    // What a killed import, save or export left goes first; a temporary of a running one is not a brush.
    ns::temporaries::removeStaleBelow(brushesFolder());
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(brushesFolder().c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && !ns::temporaries::isTemporaryName(name))
                names.push_back(name);
        }
        ::closedir(dir);
    }
    // Pairs each folder name with the GUID its preset gave. The GUID is empty for anything that
    // did not load, such as an archive file lying beside the folders, since no preset can be
    // opened beneath it.
    std::vector<std::pair<std::string, std::string>> loaded;
    for (const std::string& name : names)
        loaded.emplace_back(name, LoadMetaDataFromPath(name, true));
    // The definitions were merged with their refresh deferred. One refresh here serves them all,
    // and it has to come before the next loop, which looks each brush up by GUID.
    resolverCache_->refresh();
    for (const auto& [name, guid] : loaded) {
        LoadTextureMetaData(name, guid, true);
        if (std::shared_ptr<Brush> brush = resolverCache_->GetBrushByGUID(guid)) {
            // The definition is written back only when addGroupMember reports true, which spares a
            // file replacement for each brush at every start.
            if (brush->addGroupMember(kLocalStoreGroup))
                SaveBrushDefinition(guid);
        }
    }
    resolverCache_->refresh();
}

std::string LocalClient::LoadMetaDataFromPath(std::string folder, bool deferRefresh)
{
    Guard lock(mutex_);
    std::optional<std::string> text = readText(brushesFolder() + "/" + folder + "/" + kBrushPresetFileName);
    if (!text)
        return {};
    std::string guid = validateBrushJSON(*text);
    // A GUID the cache already has is not merged again, so the result is empty for a duplicate as
    // well as for an unreadable or invalid preset.
    if (guid.empty() || resolverCache_->GetBrushByGUID(guid))
        return {};
    guid = resolverCache_->mergeActionDataJSON(*text, deferRefresh);
    if (guid.empty())
        return {};
    // The folder is recorded under the GUID that the merge returned. Its name need not equal the
    // GUID, which is why later calls go through this map.
    folderByGUID_[guid] = folder;
    // With a deferred refresh the texture records are left to the caller, which loads them after
    // refreshing the cache, as LoadAll does.
    if (!deferRefresh)
        LoadTextureMetaData(folder, guid, false);
    return guid;
}

void LocalClient::LoadTextureMetaData(std::string folder, std::string guid, bool deferRefresh)
{
    Guard lock(mutex_);
    std::shared_ptr<Brush> brush = resolverCache_->GetBrushByGUID(guid);
    if (!brush)
        return;
    const std::string base = brushesFolder() + "/" + folder + "/";
    ResolverCache* cache = resolverCache_;
    // Each file name is paired with the cache method that merges its kind of record. The list is
    // completed before the first merge, and the loop at the end then treats all kinds alike.
    std::vector<std::pair<std::string, bool (ResolverCache::*)(std::string_view, bool)>> files;
    auto addRecord = [&files](const auto& record) {
        files.emplace_back(record.JSONTextureURL(), &ResolverCache::mergeSampleDataJSON);
        files.emplace_back(record.JSONThumbnailURL(), &ResolverCache::mergeThumbnailDataJSON);
        files.emplace_back(record.JSONToolTipURL(), &ResolverCache::mergeToolTipDataJSON);
    };
    const std::string kind = brush->Class();
    if (kind == "sampledBrush") {
        if (auto record = BasicSampledBrush::Get(cache, guid))
            addRecord(*record);
    } else if (kind == "ribbonBrush") {
        if (auto record = RibbonBrush::Get(cache, guid))
            addRecord(*record);
    } else if (kind == "vectorBrush") {
        if (auto record = VectorBrush::Get(cache, guid)) {
            addRecord(*record);
            files.emplace_back(record->JSONSVGURL(), &ResolverCache::mergeSVGDataJSON);
        }
    }
    for (const auto& [name, into] : files) {
        // A record file that is missing or unreadable is passed over, and the others are still
        // merged.
        if (std::optional<std::string> text = readText(base + name))
            (cache->*into)(*text, deferRefresh);
    }
}

void LocalClient::LoadImagesByGUID(std::string guid)
{
    Guard lock(mutex_);
    std::shared_ptr<Brush> brush = resolverCache_->GetBrushByGUID(guid);
    // Runs even when the GUID is unknown, and before the new images are read. The argument is
    // 33554432 (32 × 1024 × 1024) with the small budget and twice that, 67108864, otherwise.
    resolverCache_->PurgeTextureData(smallTextureBudget_ ? 33554432u : 67108864u);
    if (!brush)
        return;
    const std::string base = brushesFolder() + "/" + folderFor(guid) + "/";
    auto loadTexture = [&](const auto& texture) {
        // Data already in memory is kept, so repeated calls read from disk only what is absent or
        // has been dropped.
        if (!texture || texture->HasData())
            return;
        if (std::optional<std::string> bytes = readFile(base + texture->PNGURL())) {
            texture->SetFromPNGData(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
            texture->setLoadedFromFile(true);
        }
    };
    // The svg argument is a step run between thumbnail and tool tip. Sampled and ribbon brushes
    // pass an empty lambda; vector brushes pass one that loads their SVG text.
    auto loadRecord = [&](const auto& record, auto svg) {
        loadTexture(record.GetTexture());
        loadTexture(record.GetThumbnail());
        svg();
        loadTexture(record.GetToolTip());
    };
    const std::string kind = brush->Class();
    if (kind == "sampledBrush") {
        if (auto record = BasicSampledBrush::Get(resolverCache_, guid))
            loadRecord(*record, [] {});
    } else if (kind == "ribbonBrush") {
        if (auto record = RibbonBrush::Get(resolverCache_, guid))
            loadRecord(*record, [] {});
    } else if (kind == "vectorBrush") {
        if (auto record = VectorBrush::Get(resolverCache_, guid)) {
            loadRecord(*record, [&] {
                std::shared_ptr<SVG> svg = record->GetSVG();
                if (!svg || svg->HasData())
                    return;
                if (std::optional<std::string> text = readText(base + svg->SVGURL())) {
                    svg->setText(std::move(*text));
                    svg->setLoadedFromFile(true);
                }
            });
        }
    }
}

void LocalClient::SaveBrushDefinition(std::string guid)
{
    Guard lock(mutex_);
    auto found = folderByGUID_.find(guid);
    if (found == folderByGUID_.end())
        return;
    std::shared_ptr<Brush> brush = resolverCache_->GetBrushByGUID(guid);
    const std::string folder = brushesFolder() + "/" + found->second;
    // The map entry stays after RemoveBrushByGUID or RemoveAll has deleted the folder, so the
    // folder itself is checked before a save.
    if (!brush || !isDirectory(folder))
        return;
    replaceFile(folder + "/" + kBrushPresetFileName, brush->toJSON());
}

void LocalClient::RemoveBrushByGUID(std::string guid)
{
    Guard lock(mutex_);
    auto found = folderByGUID_.find(guid);
    // Deletes files only: the cached brush and the map entry stay. A GUID that is not in the map
    // does nothing.
    if (found != folderByGUID_.end())
        RemoveRecursive(brushesFolder() + "/" + found->second);
}

void LocalClient::RemoveAll()
{
    Guard lock(mutex_);
    // The brushes folder itself goes too; the next archive import creates it again through
    // makeFolder.
    RemoveRecursive(brushesFolder());
}

std::string LocalClient::FullPathToGUID(std::string guid)
{
    Guard lock(mutex_);
    return brushesFolder() + "/" + folderFor(guid);
}

std::string LocalClient::ArchiveBrush(std::string guid, std::string archivePath)
{
    Guard lock(mutex_);
    // Only a brush loaded from a folder of this store can be archived, because its asset files are
    // copied from there.
    if (folderByGUID_.find(guid) == folderByGUID_.end())
        return {};
    // Without a given path the archive lies beside the brush's folder, named after it with the
    // archive extension.
    const std::string path = archivePath.empty() ? FullPathToGUID(guid) + kBrushArchiveExtension : archivePath;
    // Archives are only ever renamed into place whole, so a readable one there is reused as it stands.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && archiveIsReadable(path))
        return path;
    if (!resolverCache_->GetBrushByGUID(guid))
        return {};
    return writeArchive(guid, path) ? path : std::string();
}

// The preset entry is built from the live brush in the cache, while the asset files are copied
// from the brush's folder. ArchiveBrush calls this with the mutex held and after checking that the
// brush exists.
bool LocalClient::writeArchive(const std::string& guid, const std::string& path)
{
    std::shared_ptr<Brush> brush = resolverCache_->GetBrushByGUID(guid);
    // The archived preset is a copy without groups; the live one keeps them.
    std::optional<ns::Value> preset = ns::JSONSerialization::JSONObjectWithData(brush->toJSON());
    ns::DictionaryPtr copy = preset ? preset->dictionary() : nullptr;
    if (!copy)
        return false;
    if (ns::DictionaryPtr member = typed::object(copy, "memberOf"))
        member->setObject(std::string(), "value");
    else
        copy->setObject(typed::makeChar(std::string()), "memberOf");
    // Serialized before any file is created, so a failure here leaves nothing on disk to clean up.
    std::optional<std::string> presetText = ns::JSONSerialization::dataWithJSONObject(copy, true);
    if (!presetText)
        return false;

    std::vector<std::string> names;
    const std::string kind = brush->Class();
    if (kind == "sampledBrush") {
        if (auto record = BasicSampledBrush::Get(resolverCache_, guid))
            addAssetFiles(*record, names);
    } else if (kind == "ribbonBrush") {
        if (auto record = RibbonBrush::Get(resolverCache_, guid))
            addAssetFiles(*record, names);
    } else if (kind == "vectorBrush") {
        if (auto record = VectorBrush::Get(resolverCache_, guid)) {
            addAssetFiles(*record, names);
            if (auto svg = record->GetSVG())
                names.insert(names.end(), {svg->JSONURL(), svg->SVGURL()});
        }
    }

    std::string temp;
    // The descriptor is needed only to claim an unused name. It is closed at once, and zipOpen64
    // then opens the same path by name and writes it from the start.
    const int fd = createTemporaryBeside(path, temp);
    if (fd < 0)
        return false;
    ::close(fd);
    zipFile zip = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
    bool ok = zip != nullptr;
    auto addEntry = [&](const std::string& name) {
        // The method is deflate at level 0, so the data is stored without being compressed. The
        // last zero leaves the zip64 entry format off.
        return zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 0, 0) ==
               ZIP_OK;
    };
    if (ok) {
        ok = addEntry(kBrushPresetFileName) &&
             zipWriteInFileInZip(zip, presetText->data(), static_cast<unsigned>(presetText->size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    const std::string base = FullPathToGUID(guid) + "/";
    for (const std::string& name : names) {
        if (!ok)
            break;
        int in = ::open((base + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            continue; // a missing file is simply not archived
        ok = addEntry(name);
        std::unique_ptr<char[]> buffer(new char[kCopyBufferBytes]);
        // Skipped when the entry could not be opened. A read error or a failed zip write clears
        // ok, which ends this loop and, at its next turn, the loop over the names.
        while (ok) {
            const ssize_t n = ::read(in, buffer.get(), kCopyBufferBytes);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            if (n <= 0)
                break;
            ok = zipWriteInFileInZip(zip, buffer.get(), static_cast<unsigned>(n)) == ZIP_OK;
        }
        ::close(in);
        // The close stands before ok in the expression so that it runs after a failure too; the
        // same order is used for zipClose below.
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    if (zip)
        ok = zipClose(zip, kBrushArchiveComment) == ZIP_OK && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    return renameIntoPlace(temp, path);
}

std::string LocalClient::LoadMetaDataFromArchive(std::string archivePath, bool& alreadyPresent, bool deferRefresh)
{
    Guard lock(mutex_);
    alreadyPresent = false;
    Unzip zip(archivePath);
    if (!zip.get() || unzGoToFirstFile(zip.get()) != UNZ_OK)
        return {};
    // Everything that can refuse the archive is decided from its directory, before a byte is written.
    const ArchivePlan plan = planArchive(zip);
    // The comma expression logs the reason through refuseArchive and then returns an empty string.
    // Failures that return a plain empty string are not logged here.
    if (plan.presetCandidates > 1)
        return refuseArchive(archivePath, "it holds more than one brush file"), std::string();
    if (plan.namesCollide)
        return refuseArchive(archivePath, "two of its entries differ only in case"), std::string();
    if (plan.entries > kMaxArchiveEntries)
        return refuseArchive(archivePath, "it holds too many entries"), std::string();
    if (plan.bytesToWrite > kMaxArchiveBytes)
        return refuseArchive(archivePath, "its files are too large"), std::string();
    const std::string guid = findPresetGUID(zip);
    if (guid.empty())
        return {};
    // Tested before the folder check below, so importing a brush that is already loaded reports it
    // as present with its GUID and is not refused because of its folder.
    if (resolverCache_->GetBrushByGUID(guid)) {
        alreadyPresent = true;
        return guid;
    }
    // The GUID comes from the archive and becomes a folder name, so it must not lead out of the
    // brushes folder. A name in the temporary form is refused because LoadAll would skip such a
    // folder and the sweep looks for that form.
    if (!isBareName(guid) || ns::temporaries::isTemporaryName(guid))
        return {};
    const std::string folder = brushesFolder() + "/" + guid;
    struct stat st;
    // lstat also finds a plain file or a dangling link, so whatever holds the name blocks the
    // import and is left untouched.
    if (::lstat(folder.c_str(), &st) == 0)
        return refuseArchive(archivePath, "the store already has a folder of its brush"), std::string();
    if (!makeFolder(brushesFolder()))
        return {};

    // The brush is written into a temporary folder and renamed into place whole, so a refused or broken
    // import, or a kill half-way, never leaves a folder that the next start would load.
    std::string staging;
    bool made = false;
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
        // The staging folder is a sibling of the final one and so lies on the same file system,
        // which rename needs to move it in a single step.
        staging = ns::temporaries::uniqueBeside(folder);
        made = ::mkdir(staging.c_str(), 0777) == 0;
        if (!made && errno != EEXIST)
            break;
    }
    if (!made)
        return {};
    std::uint64_t written = 0;
    bool withinLimits = true;
    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK && withinLimits;
         status = unzGoToNextFile(zip.get())) {
        std::string name;
        std::uint64_t size = 0;
        if (!zip.info(name, size))
            break;
        // The same test as in planArchive, so the entries written are those whose sizes were added
        // up there. Entries with a path in their name are left out.
        if (!isBareName(name) || size > kMaxEntryBytes)
            continue;
        // The one brush file goes in under the name the store reads, whatever its case in the archive.
        const std::string target = staging + "/" + (isPresetCandidate(name) ? kBrushPresetFileName : name);
        int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (out < 0)
            continue;
        const bool ok = zip.read([&](const char* data, std::size_t n) {
            // The directory's sizes are the archive's word only; the bytes themselves are counted too.
            written += n;
            // This total runs across all entries, whereas read limits each one alone. Many entries
            // that are each small enough can still pass it together; withinLimits then ends the
            // outer loop as well.
            if (written > kMaxArchiveBytes) {
                withinLimits = false;
                return false;
            }
            return writeAll(out, data, n);
        });
        // close is called in either case, and an entry that failed to unpack or write leaves no
        // partial file in the staging folder.
        if (::close(out) != 0 || !ok)
            ::unlink(target.c_str());
    }
    if (!withinLimits) {
        RemoveRecursive(staging);
        return refuseArchive(archivePath, "its files are too large"), std::string();
    }
    const int fd = ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The entries were written without a sync of their own; one syncfs flushes the whole file
    // system that holds them, so their bytes are on disk before the rename makes the folder
    // visible.
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced || ::rename(staging.c_str(), folder.c_str()) != 0) {
        RemoveRecursive(staging);
        return {};
    }
    ns::temporaries::syncFolderOf(folder);
    std::string loaded = LoadMetaDataFromPath(guid, deferRefresh);
    // A folder that does not load must not stay: a later import of the same brush would be refused
    // because the folder exists.
    if (loaded.empty())
        RemoveRecursive(folder);
    return loaded;
}

} // namespace brushdata
