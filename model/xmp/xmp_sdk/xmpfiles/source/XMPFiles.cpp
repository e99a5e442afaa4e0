/*
 * Opens one file, picks a handler for its format and carries XMP between that handler and the
 * client. DoOpenFile chooses a handler row, builds the handler and lets it cache the packet;
 * GetXMP parses that cache on first use; PutXMP stages a new packet in the handler; CloseFile
 * writes it out. The stream in ioRef is shared with the handler, which reaches it through its
 * parent pointer, so CloseFile can put a temp in its place during an update. OpenFile and PutXMP
 * turn a thrown XMP_Error into a callback notification, while GetXMP lets it through.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/HandlerRegistry.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

bool ignoreLocalText = false;

namespace {

std::atomic<XMP_Int32> sInitCount{0};
// The first Initialize reads this, and later calls return early, so SetHandlerRows has to run
// before it.
XMPFiles_HandlerRowsProc sHandlerRows = nullptr;

// The process-wide defaults. Nothing installs a procedure in either, so they stay empty.
XMPFiles::ErrorCallbackInfo sDefaultErrorCallback;
XMP_ProgressTracker::CallbackInfo sDefaultProgressCallback;

// Lower case and without the dot, as DoOpenFile compares them. A match refuses an existing file
// before any handler is tried, whatever the open flags say.
constexpr const char* kRejectedExtensions[] = {
    "cr2", "erf", "fff", "dcr", "kdc", "mos", "mfw",  "mef", "raw", "nef", "orf", "pef", "arw",
    "sr2", "srf", "sti", "3fr", "rwl", "crw", "sraw", "mos", "mrw", "nrw", "rw2", "c3f", "zpk",
};

// GIF, SVG and the text-based vector and page formats this program reads and writes.
constexpr const char* kScannableExtensions[] = {
    "gif", "svg", "fxg", "fodg", "fodp", "sla", "xaml", "vml",  "kml", "gml",
    "x3d", "dxf", "fig", "dot",  "gv",   "mp",  "asy",  "tikz", "plt",
};

// Changes A to Z and nothing else, so the result does not depend on the locale and the bytes of a
// UTF-8 path pass through unaltered.
std::string LowerASCII(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    return text;
}

template <size_t N> bool Listed(const char* const (&list)[N], const std::string& ext)
{
    return std::any_of(std::begin(list), std::end(list), [&](const char* row) { return ext == row; });
}

void Report(XMPFiles::ErrorCallbackInfo& callback, XMP_ErrorSeverity severity, XMP_Int32 id, XMP_StringPtr message,
            const std::string& path)
{
    XMP_Error error(id, message);
    callback.NotifyClient(severity, error, path.c_str());
}

// Where an update is pending the client learns the new packet's form, at no offset yet.
void SetClientPacketInfo(XMP_PacketInfo* clientInfo, const XMP_PacketInfo& handlerInfo, const std::string& packet,
                         bool needsUpdate)
{
    if (!clientInfo)
        return;
    // With nothing staged, the handler's record still describes the packet as it lies in the file.
    if (!needsUpdate) {
        *clientInfo = handlerInfo;
        return;
    }
    XMP_PacketInfo fresh;
    fresh.offset = -1;
    fresh.length = static_cast<XMP_Int32>(packet.size());
    FillPacketInfo(packet, &fresh);
    *clientInfo = fresh;
}

// Bridges toolkit parse errors to the file client: the context is the ErrorCallbackInfo that
// PutXMP registers, so it must outlive the metadata object.
bool ErrorCallbackForXMPMeta(void* context, XMP_ErrorSeverity severity, XMP_Int32 cause, XMP_StringPtr message)
{
    XMP_Error error(cause, message);
    static_cast<XMPFiles::ErrorCallbackInfo*>(context)->NotifyClient(severity, error, nullptr);
    return true;
}

} // namespace

// A null path is replaced by the stored filePath, which DoOpenFile sets and Reset clears.
bool XMPFiles::ErrorCallbackInfo::ClientCallbackWrapper(XMP_StringPtr path, XMP_ErrorSeverity severity, XMP_Int32 cause,
                                                        XMP_StringPtr message) const
{
    return wrapperProc(clientProc, context, path ? path : filePath.c_str(), severity, cause, message) != 0;
}

void XMPFiles::SetHandlerRows(XMPFiles_HandlerRowsProc rows)
{
    sHandlerRows = rows;
}

bool XMPFiles::Initialize(XMP_OptionBits options, const char* /*pluginFolder*/, const char* /*plugins*/)
{
    // The atomic increment lets exactly one call do the setup. Later calls return true at once,
    // and their options are not looked at.
    if (++sInitCount > 1)
        return true;
    try {
        if (!SXMPMeta::Initialize())
            return false;
        if (!Initialize_LibUtils())
            return false;
        if (!Common::HandlerRegistry::getInstance().initialize(sHandlerRows))
            return false;
        InitializeUnicodeConversions();
        ignoreLocalText = (options & 0x0002) != 0;
    } catch (XMP_Error& error) {
        sDefaultErrorCallback.NotifyClient(kXMPErrSev_ProcessFatal, error, nullptr);
        return false;
    }
    return true;
}

XMPFiles::XMPFiles()
{
    if (sDefaultErrorCallback.clientProc) {
        errorCallback.wrapperProc = sDefaultErrorCallback.wrapperProc;
        errorCallback.clientProc = sDefaultErrorCallback.clientProc;
        errorCallback.context = sDefaultErrorCallback.context;
        errorCallback.limit = sDefaultErrorCallback.limit;
    }
    // When the allocation fails the tracker stays null and the object goes on without progress
    // reports, which is why CloseFile tests the pointer before each use.
    if (sDefaultProgressCallback.clientProc) {
        try {
            progressTracker = std::make_unique<XMP_ProgressTracker>(sDefaultProgressCallback);
        } catch (const std::bad_alloc&) {
            XMP_Error error(kXMPErr_NoMemory, "XMPFiles: can't make the progress tracker");
            errorCallback.NotifyClient(kXMPErrSev_OperationFatal, error);
        }
    }
}

// Releases without writing: a packet staged by PutXMP reaches the file through CloseFile, not from
// here. The handler goes first because it points back at this object, and the stream goes before
// the tracker because it was handed a raw pointer to it.
XMPFiles::~XMPFiles()
{
    handler.reset();
    // The stream's destructor closes it; a close failure has nothing left to undo.
    ioRef.reset();
    progressTracker.reset();
    std::free(formatCheckData);
}

// Failure comes in two forms: DoOpenFile returns false, or it throws and the error is reported
// here as fatal to the file. Exceptions other than XMP_Error pass through to the caller.
bool XMPFiles::OpenFile(XMP_StringPtr clientPath, XMP_FileFormat clientFormat, XMP_OptionBits clientFlags)
{
    try {
        return DoOpenFile(clientPath, clientFormat, clientFlags);
    } catch (XMP_Error& error) {
        errorCallback.NotifyClient(kXMPErrSev_FileFatal, error, filePath.c_str());
        return false;
    }
}

// Works from cheap tests to costly ones: flags, kind of path, extension, handler choice, and then
// reading the file. A smart handler is preferred, the generic one is taken on request, and packet
// scanning is the last resort. The object counts as open once handler is set, so failures after
// that point must clear it again.
bool XMPFiles::DoOpenFile(XMP_StringPtr clientPath, XMP_FileFormat clientFormat, XMP_OptionBits clientFlags)
{
    if ((clientFlags & kXMPFiles_OptimizeFileLayout) && !(clientFlags & kXMPFiles_OpenForUpdate))
        XMP_Throw("OptimizeFileLayout requires OpenForUpdate", kXMPErr_BadParam);
    if (handler)
        XMP_Throw("File already open", kXMPErr_BadParam);
    if (!clientPath)
        XMP_Throw("XMPFiles::OpenFile, no path", kXMPErr_BadParam);

    // No handler exists here, so a stream beside a non-empty path is left from an earlier attempt
    // and would make this open read the wrong file. A stream found with an empty path is kept, and
    // the scanner branch below can use it.
    if (!filePath.empty() && ioRef)
        ioRef.reset();
    filePath = clientPath;
    errorCallback.filePath = filePath;
    format = kXMP_UnknownFile;
    openFlags = clientFlags & ~kXMPFiles_ForceGivenHandler;

    // A path that does not exist is not refused yet. Handler selection still sees it, and it is
    // reported as missing if no row comes out.
    const Host_IO::FileMode fileMode = Host_IO::GetFileMode(clientPath);
    if (fileMode == Host_IO::kFMode_IsFolder || fileMode == Host_IO::kFMode_IsOther) {
        Report(errorCallback, kXMPErrSev_Recoverable, kXMPErr_NotAFile, "XMPFiles: path specified is not a file",
               filePath);
        return false;
    }
    if (fileMode == Host_IO::kFMode_IsFile) {
        // The search covers the whole path, not just the leaf. "photo.NEF" gives "nef" and is
        // refused; "/a.b/file" gives "b/file", which matches no row, so a dot in a folder name
        // does no harm.
        const size_t dot = filePath.rfind('.');
        const std::string ext = dot == std::string::npos ? std::string() : LowerASCII(filePath.substr(dot + 1));
        if (Listed(kRejectedExtensions, ext)) {
            Report(errorCallback, kXMPErrSev_Recoverable, kXMPErr_RejectedFileExtension,
                   "XMPFiles: rejected file extension specified", filePath);
            return false;
        }
    }

    const Common::XMPFileHandlerInfo* row = nullptr;
    if (!(openFlags & kXMPFiles_OpenUsePacketScanning)) {
        row = Common::HandlerRegistry::getInstance().selectSmartHandler(this, clientPath, clientFormat, openFlags);
        if (!row && !(openFlags & kXMPFiles_OpenStrictly) && (openFlags & kXMPFiles_OpenUseGenericHandler))
            row = &kGenericHandlerInfo;
    }
    // Handler choice may have narrowed the flags for its search; the object keeps the client's.
    openFlags = clientFlags & ~kXMPFiles_ForceGivenHandler;

    // No handler claimed the file, so scanning is what remains, unless the flags forbid it. The
    // refusals drop ioRef because handler selection may have left a stream open there.
    if (!row) {
        if (fileMode != Host_IO::kFMode_IsFile) {
            ioRef.reset();
            Report(errorCallback, kXMPErrSev_Recoverable, kXMPErr_NoFile, "XMPFiles: file does not exist", filePath);
            return false;
        }
        if (openFlags & kXMPFiles_OpenUseSmartHandler) {
            ioRef.reset();
            Report(errorCallback, kXMPErrSev_Recoverable, kXMPErr_NoFileHandler,
                   "XMPFiles: No smart file handler available to handle file", filePath);
            return false;
        }
        if (openFlags & kXMPFiles_OpenUseGenericHandler) {
            ioRef.reset();
            Report(errorCallback, kXMPErrSev_Recoverable, kXMPErr_NoFileHandler,
                   "XMPFiles: Generic handler not available to handle file", filePath);
            return false;
        }
        // An extension outside the list ends the open with a plain false and no notification,
        // unlike the refusals above.
        if (openFlags & kXMPFiles_OpenLimitedScanning) {
            std::string parent = filePath, leaf, ext;
            XIO::SplitLeafName(&parent, &leaf);
            XIO::SplitFileExtension(&leaf, &ext, true);
            if (!Listed(kScannableExtensions, ext)) {
                ioRef.reset();
                return false;
            }
        }
        // A stream already opened during handler selection is reused; otherwise one is opened,
        // read-only unless the client asked to update.
        if (!ioRef) {
            ioRef = XMPFiles_IO::New_XMPFiles_IO(clientPath, !(openFlags & kXMPFiles_OpenForUpdate), nullptr,
                                                 progressTracker.get());
            if (!ioRef)
                return false;
        }
        row = &kScannerHandlerInfo;
    }

    // Handler selection may already have settled a more exact format, so the row's format fills in
    // only when none is set.
    if (format == kXMP_UnknownFile)
        format = row->format;
    try {
        // Folder formats are checked for write permission before any reading, so an update that
        // cannot succeed fails at open rather than at close. FillPacketInfo has to follow
        // CacheFileData, since it derives its fields from the cached packet bytes.
        handler.reset(row->handlerCTor(this));
        if ((openFlags & kXMPFiles_OpenForUpdate) && (row->flags & kXMPFiles_FolderBasedFormat) &&
            !handler->IsMetadataWritable())
            XMP_Throw("Open, file permission error", kXMPErr_FilePermission);
        handler->CacheFileData();
        if (handler->containsXMP)
            FillPacketInfo(handler->xmpPacket, &handler->packetInfo);
    } catch (...) {
        // The handler is destroyed before the stream it works on. Clearing it also leaves the
        // object closed, so that another OpenFile is accepted.
        handler.reset();
        if (!(row->flags & kXMPFiles_HandlerOwnsFile))
            ioRef.reset();
        throw;
    }
    // A read-only open needs the file no longer: GetXMP works from what CacheFileData stored in
    // the handler. Closing the stream now frees the file while the client keeps the object.
    if (!(openFlags & kXMPFiles_OpenForUpdate) && !(row->flags & kXMPFiles_HandlerOwnsFile))
        ioRef.reset();
    // What an update killed before it finished left beside the file goes with the next open that may write.
    if ((openFlags & kXMPFiles_OpenForUpdate) && fileMode == Host_IO::kFMode_IsFile)
        Host_IO::RemoveStaleTemps(clientPath);
    return true;
}

// Takes one of three ways. Without a safe update, or when the handler owns the file, the handler
// updates directly. Otherwise a temp is filled, either written whole by the handler or copied from
// the original and then updated, and it replaces the original at the end. An XMP_Error raised
// while writing is reported through the callback and not rethrown, so the client learns of a
// failed write there.
void XMPFiles::CloseFile(XMP_OptionBits closeFlags)
{
    if (!handler)
        return;
    const bool needsUpdate = handler->needsUpdate;
    const bool safeWanted =
        (closeFlags & kXMPFiles_UpdateSafely) && (openFlags & kXMPFiles_OpenForUpdate) && needsUpdate;
    const XMP_OptionBits flags = handler->handlerFlags;
    // Thrown outside the try block below, so it reaches the caller and leaves the file open with
    // its staged packet.
    if (safeWanted && (flags & kXMPFiles_HandlerOwnsFile) && !(flags & kXMPFiles_AllowsSafeUpdate))
        XMP_Throw("XMPFiles::CloseFile - Safe update not supported", kXMPErr_Unavailable);

    // The tracker is handed over again here because it may have been set after the stream was
    // opened. The cast gives null for an empty ioRef or another kind of stream.
    XMPFiles_IO* fileStream = dynamic_cast<XMPFiles_IO*>(ioRef.get());
    if (progressTracker && !filePath.empty() && fileStream)
        fileStream->SetProgressTracker(progressTracker.get());

    try {
        if (!safeWanted || (flags & kXMPFiles_HandlerOwnsFile)) {
            // OptimizeFileLayout asks for a rewrite in its own right, so UpdateFile runs even when
            // no packet was staged.
            if ((openFlags & kXMPFiles_OptimizeFileLayout) || needsUpdate)
                handler->UpdateFile(safeWanted);
            handler.reset();
            ioRef.reset();
        } else {
            XMP_IO* temp = ioRef->DeriveTemp();
            if (!temp)
                XMP_Throw("XMPFiles::CloseFile, cannot create temp", kXMPErr_InternalFailure);
            // A handler that can rewrite builds the new file from the original stream, so no copy
            // is made first. The others know only how to patch a file in place and are given a
            // full copy to patch.
            if (flags & kXMPFiles_CanRewrite) {
                handler->WriteTempFile(temp);
            } else {
                const bool tracked = progressTracker && (flags & kXMPFiles_CanNotifyProgress);
                XMP_IO* original = ioRef.release();
                std::unique_ptr<XMP_IO> originalOwner(original);
                // Earlier reads may have left the position anywhere, and the copy has to begin at
                // the first byte.
                original->Rewind();
                if (tracked)
                    progressTracker->BeginWork(static_cast<float>(original->Length()));
                // The temp stays owned by the original stream; while UpdateFile runs it is the object's stream.
                try {
                    // UpdateFile writes to the owner's stream, so the temp takes the place of
                    // ioRef for that call. It is released afterwards, not reset, because the
                    // original stream owns it and a reset would destroy it twice.
                    XIO::Copy(original, temp, original->Length(), abortProc, abortArg);
                    ioRef.reset(temp);
                    handler->UpdateFile(false);
                } catch (...) {
                    (void)ioRef.release();
                    // The original must be back in ioRef before the error travels on, because the
                    // outer handler calls DeleteTemp on it.
                    ioRef = std::move(originalOwner);
                    throw;
                }
                (void)ioRef.release();
                ioRef = std::move(originalOwner);
                if (tracked)
                    progressTracker->WorkComplete();
            }
            // Reached after the temp is completely written; a failure before this point leaves the
            // original's content as it was.
            ioRef->AbsorbTemp();
            ioRef.reset();
            handler.reset();
        }
    } catch (XMP_Error& error) {
        handler.reset();
        if (ioRef) {
            try {
                ioRef->DeleteTemp();
            } catch (const XMP_Error&) {
                // The write already failed; that is the error the client needs.
            }
        }
        // Reset clears filePath, hence the copy. Resetting before the notification means the
        // object is already closed, whatever the callback does.
        const std::string path = filePath;
        Reset();
        errorCallback.NotifyClient(kXMPErrSev_FileFatal, error, path.c_str());
        return;
    } catch (...) {
        // Errors of other types, such as a failed allocation, get the same cleanup but are passed
        // to the caller instead of the callback.
        handler.reset();
        if (ioRef) {
            try {
                ioRef->DeleteTemp();
            } catch (const XMP_Error&) {
                // As above.
            }
        }
        Reset();
        throw;
    }
    Reset();
}

// Clears what belongs to one file. Callbacks, abort procedure and progress tracker stay for the
// next open. CloseFile has destroyed the handler before each call, and a stream remains here only
// after a failure.
void XMPFiles::Reset()
{
    ioRef.reset();
    filePath.clear();
    errorCallback.filePath.clear();
    handler.reset();
    format = kXMP_UnknownFile;
    openFlags = 0;
    std::free(formatCheckData);
    // The destructor frees this pointer too, so it must not keep its old value.
    formatCheckData = nullptr;
    formatCheckValue = 0;
}

// Each output may be null when the client does not want it. The returned path points into filePath
// and holds until the file is closed.
bool XMPFiles::GetFileInfo(XMP_StringPtr* clientPath, XMP_StringLen* pathLen, XMP_OptionBits* clientFlags,
                           XMP_FileFormat* clientFormat, XMP_OptionBits* handlerFlags) const
{
    if (!handler)
        return false;
    if (clientPath)
        *clientPath = filePath.c_str();
    if (pathLen)
        *pathLen = static_cast<XMP_StringLen>(filePath.size());
    if (clientFlags)
        *clientFlags = openFlags;
    if (clientFormat)
        *clientFormat = format;
    if (handlerFlags)
        *handlerFlags = handler->handlerFlags;
    return true;
}

// Parses on the first call and reuses the result afterwards. False means the file has no XMP, and
// the outputs are then left untouched. The packet pointer refers to the handler's own string, so
// the next PutXMP or CloseFile makes it stale.
bool XMPFiles::GetXMP(SXMPMeta* clientXMP, XMP_StringPtr* clientPacket, XMP_StringLen* clientPacketLen,
                      XMP_PacketInfo* clientPacketInfo)
{
    if (!handler)
        XMP_Throw("XMPFiles::GetXMP - No open file", kXMPErr_BadObject);
    auto fill = [&] {
        if (clientXMP) {
            // Applying the stored metadata as a template to an emptied object copies all of it,
            // internal properties included, while the client keeps its own object.
            clientXMP->Erase();
            SXMPUtils::ApplyTemplate(clientXMP, handler->xmpObj,
                                     kXMPTemplate_AddNewProperties | kXMPTemplate_IncludeInternalProperties);
        }
        if (clientPacket)
            *clientPacket = handler->xmpPacket.c_str();
        if (clientPacketLen)
            *clientPacketLen = static_cast<XMP_StringLen>(handler->xmpPacket.size());
        SetClientPacketInfo(clientPacketInfo, handler->packetInfo, handler->xmpPacket, handler->needsUpdate);
    };
    if (!handler->processedXMP) {
        try {
            handler->ProcessXMP();
        } catch (...) {
            // When processing fails the client still receives the raw packet and its location
            // before the error goes on.
            fill();
            throw;
        }
    }
    if (!handler->containsXMP)
        return false;
    fill();
    return true;
}

void XMPFiles::PutXMP(const SXMPMeta& xmpObj)
{
    try {
        DoPutXMP(xmpObj);
    } catch (XMP_Error& error) {
        errorCallback.NotifyClient(kXMPErrSev_FileFatal, error, filePath.c_str());
    }
}

// Parses into a temporary object first; if that throws, DoPutXMP is not reached and nothing is
// staged. Problems met while parsing go to this file's callback.
void XMPFiles::PutXMP(XMP_StringPtr xmpPacket, XMP_StringLen xmpPacketLen)
{
    try {
        SXMPMeta xmpObj;
        xmpObj.SetErrorCallback(ErrorCallbackForXMPMeta, &errorCallback, 1);
        xmpObj.ParseFromBuffer(xmpPacket, xmpPacketLen, 0);
        DoPutXMP(xmpObj);
    } catch (XMP_Error& error) {
        errorCallback.NotifyClient(kXMPErrSev_FileFatal, error, filePath.c_str());
    }
}

// Serializes the metadata into the handler and marks it for writing; the file itself does not
// change until CloseFile. The outcome depends on whether the file has a packet already and on what
// the handler's flags allow.
void XMPFiles::DoPutXMP(const SXMPMeta& xmpObj)
{
    if (!handler)
        XMP_Throw("XMPFiles::PutXMP - No open file", kXMPErr_BadObject);
    if (!(openFlags & kXMPFiles_OpenForUpdate))
        XMP_Throw("XMPFiles::PutXMP - Not open for update", kXMPErr_BadObject);
    if (!handler->processedXMP)
        handler->ProcessXMP();

    const XMP_OptionBits flags = handler->handlerFlags;
    const XMP_Int64 oldOffset = handler->packetInfo.offset;
    XMP_Int32 oldLength = handler->packetInfo.length;
    if (oldLength == -1)
        oldLength = 0;
    // Length 0 or -1, or offset 0 or -1, counts as having no packet. A length of 500 at offset 0
    // therefore needs a handler that can inject XMP.
    const bool hasPacket = oldLength != 0 && oldOffset != -1 && oldOffset != 0;

    XMP_Uns8 charForm = handler->stdCharForm;
    if (!hasPacket) {
        if (!(flags & kXMPFiles_CanInjectXMP))
            XMP_Throw("XMPFiles::PutXMP - Can't inject XMP", kXMPErr_Unavailable);
        if (handler->stdCharForm == kXMP_CharUnknown)
            XMP_Throw("XMPFiles::PutXMP - No standard character form", kXMPErr_InternalFailure);
    } else if (charForm == kXMP_CharUnknown) {
        // With no standard form for the format, the new packet keeps the character form of the one
        // it replaces.
        charForm = handler->packetInfo.charForm;
    }

    XMP_OptionBits options = handler->GetSerializeOptions() | charForm;
    if (flags & kXMPFiles_NeedsReadOnlyPacket)
        options |= kXMP_ReadOnlyPacket;
    if (hasPacket && format == kXMP_UnknownFile && !handler->packetInfo.writeable)
        options |= kXMP_ReadOnlyPacket;

    bool serialized = false;
    // Tries to fill exactly the space of the old packet. With an old length of 4096, metadata
    // needing 3000 bytes is padded to 4096, while metadata needing 5000 throws. A handler that
    // merely prefers in-place updates then falls through to a packet of free length; for one
    // without that preference the error stands. Sidecar files have no such space to keep to.
    if (!(flags & kXMPFiles_UsesSidecarXMP) &&
        ((hasPacket && (flags & kXMPFiles_PrefersInPlace)) || !(flags & kXMPFiles_CanExpand))) {
        try {
            xmpObj.SerializeToBuffer(&handler->xmpPacket, options | kXMP_ExactPacketLength,
                                     static_cast<XMP_StringLen>(oldLength));
            serialized = true;
        } catch (const XMP_Error&) {
            if (!(flags & kXMPFiles_PrefersInPlace))
                throw;
        }
    }
    if (!serialized)
        xmpObj.SerializeToBuffer(&handler->xmpPacket, options);

    // Stored after serialization has succeeded, so a throw above leaves needsUpdate unchanged. The
    // clone separates the handler from later edits by the client, and processedXMP keeps GetXMP
    // from parsing over the staged metadata.
    handler->xmpObj = xmpObj.Clone(0);
    handler->containsXMP = true;
    handler->processedXMP = true;
    handler->needsUpdate = true;
}
