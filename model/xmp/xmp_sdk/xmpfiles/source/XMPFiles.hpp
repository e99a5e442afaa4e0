/*
 * Declares the object through which a client opens a file, reads or replaces its XMP and closes it
 * again. Handler rows are installed and Initialize is called once per process; after that each
 * object goes through OpenFile, any number of GetXMP and PutXMP calls, and CloseFile, which does
 * the writing. The handler, the stream and the path are public because format handlers work on
 * them through their parent pointer.
 */
#pragma once

// The open-file object of the file framework: one per file a client opens.

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <memory>
#include <string>

class XMPFileHandler;
class XMP_IO;
class XMP_ProgressTracker;
namespace Common {
class HandlerRegistry;
}

using XMPFiles_ErrorCallbackProc = bool (*)(void* context, XMP_StringPtr filePath, XMP_ErrorSeverity severity,
                                            XMP_Int32 cause, XMP_StringPtr message);
using XMPFiles_ErrorCallbackWrapper = XMP_Bool (*)(XMPFiles_ErrorCallbackProc clientProc, void* context,
                                                   XMP_StringPtr filePath, XMP_ErrorSeverity severity, XMP_Int32 cause,
                                                   XMP_StringPtr message);

// What registering the linked-in handlers came to.
enum class XMPFiles_LinkedIn { Ready, GlobalsFailed, RowRefused };
// Prepares the linked-in handlers' globals and registers their rows. The client door installs it, so the
// framework itself never links a handler.
using XMPFiles_HandlerRowsProc = XMPFiles_LinkedIn (*)(Common::HandlerRegistry& registry);

// Text that is not UTF-8 is skipped rather than converted from the system encoding.
extern bool ignoreLocalText;

class XMPFiles {
public:
    static bool Initialize(XMP_OptionBits options, const char* pluginFolder, const char* plugins);
    static void SetHandlerRows(XMPFiles_HandlerRowsProc rows);

    XMPFiles();
    virtual ~XMPFiles();
    XMPFiles(const XMPFiles&) = delete;
    XMPFiles& operator=(const XMPFiles&) = delete;

    bool OpenFile(XMP_StringPtr filePath, XMP_FileFormat format, XMP_OptionBits openFlags);
    void CloseFile(XMP_OptionBits closeFlags = 0);
    bool GetFileInfo(XMP_StringPtr* filePath, XMP_StringLen* filePathLen, XMP_OptionBits* openFlags,
                     XMP_FileFormat* format, XMP_OptionBits* handlerFlags) const;
    bool GetXMP(SXMPMeta* xmpObj, XMP_StringPtr* xmpPacket, XMP_StringLen* xmpPacketLen, XMP_PacketInfo* packetInfo);
    void PutXMP(const SXMPMeta& xmpObj);
    void PutXMP(XMP_StringPtr xmpPacket, XMP_StringLen xmpPacketLen);

    // Carries the client's procedure and the path to report with it. CanNotify tests clientProc
    // alone while the call goes through wrapperProc, so the two must be set together.
    class ErrorCallbackInfo : public GenericErrorCallback {
    public:
        bool CanNotify() const override { return clientProc != nullptr; }
        bool ClientCallbackWrapper(XMP_StringPtr filePath, XMP_ErrorSeverity severity, XMP_Int32 cause,
                                   XMP_StringPtr message) const override;

        XMPFiles_ErrorCallbackWrapper wrapperProc = nullptr;
        XMPFiles_ErrorCallbackProc clientProc = nullptr;
        void* context = nullptr;
        std::string filePath;
    };

    // False when no abort procedure is installed, so long operations can poll it unconditionally.
    bool AbortRequested() const { return abortProc && abortProc(abortArg); }

    XMP_Int32 clientRefCount = 0;
    // The methods of this class do not take the lock; callers that share an object between threads
    // have to hold it themselves.
    XMP_ReadWriteLock lock;
    XMP_FileFormat format = kXMP_UnknownFile;
    // Empty after a read-only open, unless the handler owns the file.
    std::unique_ptr<XMP_IO> ioRef;
    XMP_OptionBits openFlags = 0;
    // Doubles as the open flag: non-null from a successful OpenFile until CloseFile.
    std::unique_ptr<XMPFileHandler> handler;
    // Released with std::free, so it must come from malloc or its relatives.
    void* formatCheckData = nullptr;
    XMP_Uns32 formatCheckValue = 0;
    XMP_AbortProc abortProc = nullptr;
    void* abortArg = nullptr;
    std::unique_ptr<XMP_ProgressTracker> progressTracker;
    ErrorCallbackInfo errorCallback;
    std::string filePath;

private:
    bool DoOpenFile(XMP_StringPtr clientPath, XMP_FileFormat format, XMP_OptionBits openFlags);
    void DoPutXMP(const SXMPMeta& xmpObj);
    void Reset();
};
