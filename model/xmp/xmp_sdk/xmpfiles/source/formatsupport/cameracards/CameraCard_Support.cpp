/*
 * Gathers the file work that camera card handlers share: path probes, folder listings, sidecar
 * loading, dates, hashes and the replacing of text files. StoreClipInfo and TakeClipInfo hand a
 * clip path from one step to a later one through the parent's formatCheckData. TextFileBatch
 * replaces files in two phases: Stage writes each text to a temp file, then Commit swaps the temps
 * into place. Temps not committed are removed when the batch is destroyed.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCard_Support.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace CameraCard_Support {

bool IsFile(const std::string& path)
{
    return Host_IO::GetFileMode(path.c_str()) == Host_IO::kFMode_IsFile;
}

bool IsFolder(const std::string& path)
{
    return Host_IO::GetFileMode(path.c_str()) == Host_IO::kFMode_IsFolder;
}

bool ChildIsFile(const std::string& folder, const char* child)
{
    return Host_IO::GetChildMode(folder.c_str(), child) == Host_IO::kFMode_IsFile;
}

bool ChildIsFolder(const std::string& folder, const char* child)
{
    return Host_IO::GetChildMode(folder.c_str(), child) == Host_IO::kFMode_IsFolder;
}

// Bytes outside a to z pass unchanged, so multibyte UTF-8 characters survive.
std::string UpperASCII(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return text;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened also ends here, so the caller cannot tell it from an empty
    // one.
    try {
        Host_IO::AutoFolder listing;
        listing.folder = Host_IO::OpenFolder(folder.c_str());
        std::string child;
        while (Host_IO::GetNextChild(listing.folder, &child))
            names.push_back(child);
    } catch (const XMP_Error&) {
        // A listing that breaks off offers what it gathered.
    }
    return names;
}

void StoreClipInfo(XMPFiles* parent, const std::string& logicalPath, XMP_StringPtr noMemoryMessage)
{
    // Allocated with malloc because TakeClipInfo releases it with free. The old copy is freed only
    // once the new one exists, so a failed allocation leaves the stored path intact.
    void* copy = std::malloc(logicalPath.size() + 1);
    if (!copy)
        XMP_Throw(noMemoryMessage, kXMPErr_NoMemory);
    std::memcpy(copy, logicalPath.c_str(), logicalPath.size() + 1);
    std::free(parent->formatCheckData);
    parent->formatCheckData = copy;
}

std::string ClipPathOfFile(const std::string& filePath, ClipNamedBy namedBy)
{
    // A path that names nothing on disk is taken to be in the root and clip form already.
    if (!Host_IO::Exists(filePath.c_str()))
        return filePath;
    std::string path = filePath, clip, ext, cut;
    XIO::SplitLeafName(&path, &clip);
    // The second split overwrites the file name with its folder's name. With either naming two
    // more levels are then cut: "/card/A/B/0001.MXF" gives "/card/0001" by file, and
    // "/card/A/B/0001/x.xml" gives the same by folder.
    if (namedBy == ClipNamedBy::Folder)
        XIO::SplitLeafName(&path, &clip);
    else
        XIO::SplitFileExtension(&clip, &ext);
    XIO::SplitLeafName(&path, &cut);
    XIO::SplitLeafName(&path, &cut);
    return path + "/" + clip;
}

std::string TakeClipInfo(XMPFiles* parent)
{
    // Copied before the free. Clearing the pointer afterwards makes a second call return an empty
    // path instead of freeing twice.
    std::string path = parent->formatCheckData ? static_cast<const char*>(parent->formatCheckData) : "";
    std::free(parent->formatCheckData);
    parent->formatCheckData = nullptr;
    return path;
}

void CacheSidecar(XMPFileHandler& handler, const std::string& sidecarPath, const SidecarMessages& messages)
{
    XMPFiles& parent = *handler.parent;
    if (parent.filePath.empty())
        XMP_Throw(messages.clientManagedIO, kXMPErr_InternalFailure);
    // A missing sidecar is no error: the handler is left as it was, with containsXMP untouched.
    if (!Host_IO::Exists(sidecarPath.c_str()))
        return;
    const bool readOnly = !(parent.openFlags & kXMPFiles_OpenForUpdate);
    std::unique_ptr<XMPFiles_IO> stream = XMPFiles_IO::New_XMPFiles_IO(sidecarPath.c_str(), readOnly);
    if (!stream)
        XMP_Throw(messages.openFailure, kXMPErr_InternalFailure);
    // Checked before the buffer is sized, so an oversized file is refused without asking for its
    // memory.
    const XMP_Int64 length = stream->Length();
    if (length > kMaxSidecarBytes)
        XMP_Throw(messages.tooLarge, kXMPErr_InternalFailure);
    handler.xmpPacket.resize(static_cast<size_t>(length));
    stream->Rewind();
    if (length > 0)
        stream->Read(handler.xmpPacket.data(), static_cast<XMP_Uns32>(length), true);
    // Ownership moves only after the read has succeeded. If an earlier step throws, the local
    // pointer closes the stream and the parent's ioRef keeps what it had.
    parent.ioRef = std::move(stream);
    handler.packetInfo.offset = 0;
    handler.packetInfo.length = static_cast<XMP_Int32>(length);
    FillPacketInfo(handler.xmpPacket, &handler.packetInfo);
    handler.containsXMP = true;
}

bool LatestModifyDate(const std::vector<std::string>& paths, XMP_DateTime* modDate)
{
    bool found = false;
    XMP_DateTime latest;
    for (const std::string& path : paths) {
        XMP_DateTime date;
        if (!Host_IO::GetModifyDate(path.c_str(), &date))
            continue;
        // The first date found is taken without a comparison, since the default one is no real
        // date to compare with.
        if (!found || SXMPUtils::CompareDateTime(date, latest) > 0)
            latest = date;
        found = true;
    }
    if (found && modDate)
        *modDate = latest;
    return found;
}

bool ReadHead(const std::string& path, XMP_Uns32 limit, std::string* out)
{
    std::unique_ptr<XMPFiles_IO> file = XMPFiles_IO::New_XMPFiles_IO(path.c_str(), true);
    if (!file)
        return false;
    // The minimum is taken in 64 bits, before the cast, so a length above 4 GB cannot wrap to a
    // small count.
    const XMP_Uns32 count = static_cast<XMP_Uns32>(std::min<XMP_Int64>(file->Length(), limit));
    // The bytes are appended, so what the string already holds stays in front of them.
    const size_t at = out->size();
    out->resize(at + count);
    if (count)
        file->Read(out->data() + at, count, true);
    return true;
}

std::string UpperHex(const unsigned char* bytes, size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // High half first: 0x3F becomes "3F".
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return hex;
}

std::string MD5Hex(const std::string& text)
{
    MD5_CTX context;
    unsigned char digest[16];
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()));
    MD5Final(digest, &context);
    return UpperHex(digest, sizeof digest);
}

TextFileBatch::TextFileBatch() = default;

TextFileBatch::~TextFileBatch()
{
    RemoveTemps();
}

void TextFileBatch::Stage(const std::string& path, const std::string& text, XMP_StringPtr refusedMessage)
{
    // The write below takes a 32-bit count.
    XMP_Enforce(text.size() <= 0xFFFFFFFFull);
    // The rename would replace a file its owner made read-only; such a file is refused as an open would be.
    if (Host_IO::Exists(path.c_str()) && !Host_IO::Writable(path.c_str(), false))
        XMP_Throw(refusedMessage, kXMPErr_ExternalFailure);
    const std::string tempPath = Host_IO::CreateTemp(path.c_str());
    std::unique_ptr<XMPFiles_IO> temp;
    try {
        temp = XMPFiles_IO::New_XMPFiles_IO(tempPath.c_str(), false);
        // Held open, and so locked, until the commit renames it: no other update takes it for litter meanwhile.
        if (!temp || !temp->LockAsTemp())
            XMP_Throw("CameraCard_Support, cannot open the temp file", kXMPErr_ExternalFailure);
        temp->Write(text.data(), static_cast<XMP_Uns32>(text.size()));
    } catch (...) {
        // A failed delete is only logged, so that the error which stopped the staging is the one
        // rethrown.
        try {
            Host_IO::Delete(tempPath.c_str());
        } catch (const XMP_Error& error) {
            ns::log(ns::LogLevel::Error, std::string("camera card temp left behind: ") + error.GetErrMsg());
        }
        throw;
    }
    // The batch now owns the open stream, and with it the lock. The target itself is not touched
    // before Commit.
    staged.push_back({path, tempPath, std::move(temp)});
}

void TextFileBatch::Commit()
{
    for (size_t i = 0; i < staged.size(); ++i) {
        // The exchange leaves the old text under the temp's name; a file that was new leaves nothing there.
        Host_IO::SwapData(staged[i].path.c_str(), staged[i].tempPath.c_str());
        Host_IO::Delete(staged[i].tempPath.c_str());
        // An empty name marks the entry as done. If the second of three files throws, the first
        // stays replaced, and RemoveTemps skips it and deletes the temps of the other two.
        staged[i].tempPath.clear();
        staged[i].temp.reset();
    }
    staged.clear();
}

void TextFileBatch::RemoveTemps() noexcept
{
    for (const Staged& file : staged) {
        if (file.tempPath.empty())
            continue;
        // Caught for each file, so one temp that cannot be deleted does not keep the rest from
        // being removed, and no XMP_Error leaves the destructor.
        try {
            Host_IO::Delete(file.tempPath.c_str());
        } catch (const XMP_Error& error) {
            ns::log(ns::LogLevel::Error, std::string("camera card temp left behind: ") + error.GetErrMsg());
        }
    }
    staged.clear();
}

} // namespace CameraCard_Support
