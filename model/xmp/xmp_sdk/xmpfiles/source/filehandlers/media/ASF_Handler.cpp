/*
 * Loads the XMP packet of an ASF file, reconciles it with the header's legacy values and writes
 * both back. CacheFileData scans the objects, which gives legacyManager its values and the packet
 * its place, and ProcessXMP then builds xmpObj from the two. UpdateFile exports xmpObj into
 * legacyManager and picks between overwriting in place and SafeWriteFile, which has WriteTempFile
 * build a complete new file. Both writing paths scan the file again instead of keeping positions
 * from the first read. They share pristineHeaders, so a rewrite that follows a half-done in-place
 * write still sees the old header bytes.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/ASF_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ASF_Support.hpp"

namespace {

constexpr XMP_OptionBits kCompact = kXMP_UseCompactFormat;

bool IsHeader(const ASF_Support::ObjectData& object)
{
    return IsEqualGUID(object.guid, ASF_Header_Object);
}

} // namespace

bool ASF_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    // An object starts with its 16-byte GUID, so anything shorter cannot be identified.
    if (!fileRef || fileRef->Length() < 16)
        return false;
    ASF_GUID guid;
    fileRef->Rewind();
    const XMP_Uns32 got = fileRef->Read(guid.bytes, 16);
    fileRef->Rewind();
    return got == 16 && IsEqualGUID(guid, ASF_Header_Object);
}

XMPFileHandler* ASF_MetaHandlerCTor(XMPFiles* parent)
{
    return new ASF_MetaHandler(parent);
}

ASF_MetaHandler::ASF_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kASF_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

void ASF_MetaHandler::CacheFileData()
{
    containsXMP = false;
    XMP_IO* file = parent->ioRef.get();
    if (!file)
        return;
    // Only this scan is handed legacyManager. UpdateFile and WriteTempFile pass null, so their
    // scans cannot replace values that were exported from the XMP in the meantime.
    ASF_Support support(&legacyManager, nullptr);
    ASF_Support::ObjectState state;
    // The upper limit keeps the length within the signed 32-bit packetInfo.length set below.
    if (support.OpenASF(file, state) == 0 || state.xmpLen == 0 || state.xmpLen > 0x7FFFFFFF)
        return;
    xmpPacket.assign(size_t(state.xmpLen), '\0');
    if (!ASF_Support::ReadBuffer(file, state.xmpPos, state.xmpLen, xmpPacket.data())) {
        // A short read must not leave a zero-filled buffer behind: ProcessXMP takes any non-empty
        // xmpPacket for a real packet.
        xmpPacket.clear();
        return;
    }
    packetInfo.offset = XMP_Int64(state.xmpPos);
    packetInfo.length = XMP_Int32(state.xmpLen);
    containsXMP = true;
}

void ASF_MetaHandler::ProcessXMP()
{
    processedXMP = true;
    if (!xmpPacket.empty()) {
        // The parse has to come first, because CheckDigest looks in xmpObj. Legacy values are
        // imported only when that check fails, so a matching digest leaves the XMP as parsed.
        xmpObj.ParseFromBuffer(xmpPacket.data(), XMP_StringLen(xmpPacket.size()));
        if (!legacyManager.CheckDigest(xmpObj))
            legacyManager.ImportLegacy(&xmpObj);
    } else {
        // With no packet, the XMP is built from the legacy values alone, and the digest is stored
        // at once to match them.
        legacyManager.ImportLegacy(&xmpObj);
        legacyManager.SetDigest(&xmpObj);
    }
    containsXMP = true;
}

void ASF_MetaHandler::UpdateFile(bool doSafeUpdate)
{
    XMP_IO* file = parent->ioRef.get();
    if (!needsUpdate || !file)
        return;
    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    ASF_Support support(nullptr, tracker);
    ASF_Support::ObjectState state;
    (void)support.OpenASF(file, state);

    // The export must run before hasLegacyChanged is asked, since it brings the values of xmpObj
    // into legacyManager.
    legacyManager.ExportLegacy(xmpObj);
    const bool legacyChanged = legacyManager.hasLegacyChanged();
    if (legacyChanged) {
        // The digest is part of the XMP, so a new one means the packet must be serialized again.
        // If no legacy value changed, xmpPacket is used as it stands.
        legacyManager.SetDigest(&xmpObj);
        bool serialized = false;
        if (state.xmpLen != 0) {
            try {
                // Asking for exactly the old length keeps the in-place route open: an object that
                // held 4096 bytes gets a packet of 4096 again.
                xmpObj.SerializeToBuffer(&xmpPacket, kXMP_ExactPacketLength | kCompact, XMP_StringLen(state.xmpLen));
                serialized = true;
            } catch (const XMP_Error&) {
                // The packet with the new digest no longer fits its old object; the rewrite below makes room.
            }
        }
        if (!serialized)
            xmpObj.SerializeToBuffer(&xmpPacket, kCompact, 0);
    }
    if (xmpPacket.empty())
        return;

    // A packet of any other length than the old one cannot be written over it: a shorter one would leave the
    // old packet's tail in the object.
    bool rewrite = doSafeUpdate || XMP_Uns64(xmpPacket.size()) != state.xmpLen ||
                   (legacyChanged && legacyManager.getLegacyDiff() > XMP_Int64(legacyManager.GetPadding()) - 50);

    // The rebuilt headers are made in memory first; one that does not take exactly its old room needs the rewrite.
    std::vector<std::pair<const ASF_Support::ObjectData*, std::string>> headers;
    // WriteTempFile finds these copies by offset, so any left from an earlier update must go
    // before new ones are gathered.
    pristineHeaders.clear();
    // With a padding of 200, a legacy difference of 150 still gets here, while 151 has already set
    // rewrite.
    if (!rewrite && legacyChanged) {
        for (const ASF_Support::ObjectData& object : state.objects) {
            if (!IsHeader(object))
                continue;
            std::string old(size_t(object.len), '\0');
            std::string rebuilt;
            // The true argument belongs to the in-place route, where the result must fill its old
            // room; WriteTempFile passes false. Nothing has been written yet, so giving up here
            // leaves the file untouched.
            if (!ASF_Support::ReadBuffer(file, object.pos, object.len, old.data()) ||
                !support.BuildHeaderObject(old, legacyManager, true, &rebuilt)) {
                rewrite = true;
                break;
            }
            pristineHeaders.emplace_back(object.pos, std::move(old));
            // The pointer stays valid because state.objects is not changed again and state
            // outlives headers.
            headers.emplace_back(&object, std::move(rebuilt));
        }
    }

    if (!rewrite) {
        if (tracker)
            tracker->BeginWork(float(xmpPacket.size()));
        // The packet goes first, then the headers, and the first failed write stops the rest.
        bool written = ASF_Support::WriteBuffer(file, state.xmpPos, XMP_Uns32(xmpPacket.size()), xmpPacket.data());
        for (size_t n = 0; written && n < headers.size(); ++n)
            written = ASF_Support::WriteBuffer(file, headers[n].first->pos, XMP_Uns32(headers[n].second.size()),
                                               headers[n].second.data());
        if (tracker)
            tracker->WorkComplete();
        if (written) {
            needsUpdate = false;
            return;
        }
        // The in-place write failed part-way: the whole file is written anew from the bytes it had.
    }
    SafeWriteFile();
    needsUpdate = false;
}

void ASF_MetaHandler::SafeWriteFile()
{
    XMP_IO* file = parent->ioRef.get();
    XMP_IO* temp = file->DeriveTemp();
    if (!temp)
        XMP_Throw("Failure creating ASF temp file", kXMPErr_InternalFailure);
    // The file is replaced only once the temp is complete. A failure on the way deletes the temp
    // and passes the error on.
    try {
        WriteTempFile(temp);
        file->AbsorbTemp();
    } catch (...) {
        file->DeleteTemp();
        throw;
    }
    pristineHeaders.clear();
}

void ASF_MetaHandler::WriteTempFile(XMP_IO* tempRef)
{
    XMP_IO* file = parent->ioRef.get();
    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    ASF_Support support(nullptr, tracker);
    ASF_Support::ObjectState state;
    // Without objects there is nothing to carry over, and an empty temp would take the file's place.
    if (support.OpenASF(file, state) == 0)
        XMP_Throw("Failure reading ASF objects", kXMPErr_BadFileFormat);
    const bool legacyChanged = legacyManager.hasLegacyChanged();

    tempRef->Truncate(0);
    if (tracker) {
        // Headers about to be rebuilt are left out because their new size is not known yet; a
        // rebuild from a pristine copy adds its size later.
        float work = float(xmpPacket.size() + 32);
        for (const ASF_Support::ObjectData& object : state.objects)
            if (!object.xmp && !(legacyChanged && IsHeader(object)))
                work += float(object.len);
        tracker->BeginWork(work);
    }

    bool packetWritten = false;
    for (const ASF_Support::ObjectData& object : state.objects) {
        // Every old packet object is dropped here, so a file with several ends up with just the
        // one written below.
        if (object.xmp)
            continue;
        if (IsHeader(object)) {
            const std::string* pristine = nullptr;
            // Matching by offset works even after a partial in-place write, since headers written
            // that way keep their size and no object moves.
            for (const auto& [pos, bytes] : pristineHeaders)
                if (pos == object.pos)
                    pristine = &bytes;
            bool ok = false;
            if (pristine) {
                // Starting from a copy means an unchanged legacy set writes the old header back
                // byte for byte.
                std::string rebuilt = *pristine;
                ok = !legacyChanged || support.BuildHeaderObject(*pristine, legacyManager, false, &rebuilt);
                if (ok) {
                    tempRef->Write(rebuilt.data(), XMP_Uns32(rebuilt.size()));
                    if (tracker && legacyChanged)
                        tracker->AddTotalWork(float(rebuilt.size()));
                }
            } else if (legacyChanged) {
                ok = support.WriteHeaderObject(file, tempRef, object, legacyManager, false);
            } else {
                ok = ASF_Support::CopyObject(file, tempRef, object);
            }
            if (!ok)
                XMP_Throw(legacyChanged ? "Failure writing ASF header object" : "Failure copyinh ASF object",
                          kXMPErr_InternalFailure);
        } else if (!ASF_Support::CopyObject(file, tempRef, object)) {
            XMP_Throw("Failure copyinh ASF object", kXMPErr_InternalFailure);
        }
        // The flag keeps a second data object from getting a second packet.
        if (IsEqualGUID(object.guid, ASF_Data_Object) && !packetWritten) {
            if (!ASF_Support::WriteXMPObject(tempRef, XMP_Uns32(xmpPacket.size()), xmpPacket.data()))
                XMP_Throw("Failure writing ASF XMP object", kXMPErr_InternalFailure);
            packetWritten = true;
        }
    }
    // A file without a data object still keeps its packet, right after the objects the walk found.
    if (!packetWritten && !ASF_Support::WriteXMPObject(tempRef, XMP_Uns32(xmpPacket.size()), xmpPacket.data()))
        XMP_Throw("Failure writing ASF XMP object", kXMPErr_InternalFailure);
    // Bytes the walk could not follow (an object claiming more than the file holds) are kept as they were.
    const ASF_Support::ObjectData& last = state.objects.back();
    const XMP_Uns64 walkedTo = last.pos + last.len;
    // If the walk ends at 900 in a file of 1000 bytes, the last 100 are copied through as one
    // block.
    if (walkedTo < XMP_Uns64(file->Length())) {
        ASF_Support::ObjectData rest;
        rest.pos = walkedTo;
        rest.len = XMP_Uns64(file->Length()) - walkedTo;
        if (!ASF_Support::CopyObject(file, tempRef, rest))
            XMP_Throw("Failure copyinh ASF object", kXMPErr_InternalFailure);
    }

    // This has to follow the last write, because the size recorded must be that of the finished
    // temp.
    if (!support.UpdateFileSize(tempRef))
        XMP_Throw("Failure updating ASF file size", kXMPErr_InternalFailure);
    if (tracker)
        tracker->WorkComplete();
}
