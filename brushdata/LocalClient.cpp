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

#include "platform/foundation/JSON.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <strings.h>
#include <utility>
#include <vector>

namespace brushdata {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr std::size_t kCopyBufferBytes = 65536;

std::optional<std::string> readFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[kCopyBufferBytes];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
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
    if (bytes)
        bytes->resize(textUpToZero(*bytes).size());
    return bytes;
}

bool writeAll(int fd, const char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// Replaces a file by way of a temporary beside it, so a failed write leaves the old one whole.
bool replaceFile(const std::string& path, const std::string& bytes)
{
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ::chmod(temp.c_str(), 0644);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isDirectory(path));
}

// A name from outside that may be used as a file of one folder: no separators, not "." or "..".
bool isBareName(const std::string& name)
{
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
    unzFile get() const { return file_; }

    // The current entry's name (at most 255 bytes) and declared size.
    bool info(std::string& name, std::uint64_t& size)
    {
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

// The preset document of an archive, by the rule of its entry names; empty when none is valid.
std::string findPresetGUID(Unzip& zip)
{
    std::string found;
    int status = unzGoToFirstFile(zip.get());
    for (; status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
        std::string name;
        std::uint64_t size = 0;
        if (!zip.info(name, size))
            break;
        if (name.size() < 10 || strncasecmp(name.c_str(), kBrushPresetFileName, 10) != 0)
            continue;
        std::string text;
        const bool whole = size <= LocalClient::kMaxEntryBytes && zip.read([&](const char* data, std::size_t n) {
            text.append(data, n);
            return true;
        });
        const std::string guid = whole ? validateBrushJSON(textUpToZero(text)) : std::string();
        if (guid.empty())
            break; // an invalid candidate ends the search; what was found before it stands
        found = guid;
    }
    return found;
}

bool archiveIsReadable(const std::string& path)
{
    Unzip zip(path);
    return zip.get() != nullptr && unzGoToFirstFile(zip.get()) == UNZ_OK;
}

} // namespace

void RemoveRecursive(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(path.c_str());
        return;
    }
    if (DIR* dir = ::opendir(path.c_str())) {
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
    auto found = folderByGUID_.find(guid);
    return found == folderByGUID_.end() ? std::string() : found->second;
}

void LocalClient::LoadAll()
{
    Guard lock(mutex_);
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(brushesFolder().c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::vector<std::pair<std::string, std::string>> loaded;
    for (const std::string& name : names)
        loaded.emplace_back(name, LoadMetaDataFromPath(name, true));
    resolverCache_->refresh();
    for (const auto& [name, guid] : loaded) {
        LoadTextureMetaData(name, guid, true);
        if (std::shared_ptr<Brush> brush = resolverCache_->GetBrushByGUID(guid)) {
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
    if (guid.empty() || resolverCache_->GetBrushByGUID(guid))
        return {};
    guid = resolverCache_->mergeActionDataJSON(*text, deferRefresh);
    if (guid.empty())
        return {};
    folderByGUID_[guid] = folder;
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
        if (std::optional<std::string> text = readText(base + name))
            (cache->*into)(*text, deferRefresh);
    }
}

void LocalClient::LoadImagesByGUID(std::string guid)
{
    Guard lock(mutex_);
    std::shared_ptr<Brush> brush = resolverCache_->GetBrushByGUID(guid);
    resolverCache_->PurgeTextureData(smallTextureBudget_ ? 33554432u : 67108864u);
    if (!brush)
        return;
    const std::string base = brushesFolder() + "/" + folderFor(guid) + "/";
    auto loadTexture = [&](const auto& texture) {
        if (!texture || texture->HasData())
            return;
        if (std::optional<std::string> bytes = readFile(base + texture->PNGURL())) {
            texture->SetFromPNGData(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
            texture->setLoadedFromFile(true);
        }
    };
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
    if (!brush || !isDirectory(folder))
        return;
    replaceFile(folder + "/" + kBrushPresetFileName, brush->toJSON());
}

void LocalClient::RemoveBrushByGUID(std::string guid)
{
    Guard lock(mutex_);
    auto found = folderByGUID_.find(guid);
    if (found != folderByGUID_.end())
        RemoveRecursive(brushesFolder() + "/" + found->second);
}

void LocalClient::RemoveAll()
{
    Guard lock(mutex_);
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
    if (folderByGUID_.find(guid) == folderByGUID_.end())
        return {};
    const std::string path = archivePath.empty() ? FullPathToGUID(guid) + kBrushArchiveExtension : archivePath;
    // Archives are only ever renamed into place whole, so a readable one there is reused as it stands.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && archiveIsReadable(path))
        return path;
    if (!resolverCache_->GetBrushByGUID(guid))
        return {};
    return writeArchive(guid, path) ? path : std::string();
}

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

    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    ::close(fd);
    zipFile zip = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
    bool ok = zip != nullptr;
    auto addEntry = [&](const std::string& name) {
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
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    if (zip)
        ok = zipClose(zip, kBrushArchiveComment) == ZIP_OK && ok;
    if (ok)
        ::chmod(temp.c_str(), 0644);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::string LocalClient::LoadMetaDataFromArchive(std::string archivePath, bool& alreadyPresent, bool deferRefresh)
{
    Guard lock(mutex_);
    alreadyPresent = false;
    Unzip zip(archivePath);
    if (!zip.get() || unzGoToFirstFile(zip.get()) != UNZ_OK)
        return {};
    const std::string guid = findPresetGUID(zip);
    if (guid.empty())
        return {};
    if (resolverCache_->GetBrushByGUID(guid)) {
        alreadyPresent = true;
        return guid;
    }
    if (!isBareName(guid))
        return {};
    const std::string folder = brushesFolder() + "/" + guid;
    if (!makeFolder(brushesFolder()) || !makeFolder(folder))
        return {};

    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK; status = unzGoToNextFile(zip.get())) {
        std::string name;
        std::uint64_t size = 0;
        if (!zip.info(name, size))
            break;
        if (!isBareName(name) || size > kMaxEntryBytes)
            continue;
        const std::string target = folder + "/" + name;
        // No link planted in a reused folder may take the bytes elsewhere.
        int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (out < 0)
            continue;
        const bool ok = zip.read([&](const char* data, std::size_t n) { return writeAll(out, data, n); });
        if (::close(out) != 0 || !ok)
            ::unlink(target.c_str());
    }
    return LoadMetaDataFromPath(guid, deferRefresh);
}

} // namespace brushdata
