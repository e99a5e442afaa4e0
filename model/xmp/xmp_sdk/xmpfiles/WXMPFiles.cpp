/*
 * Carries calls from opaque references to the XMPFiles objects behind them. Inside WXMP_Bridge,
 * the calls on an open, close, query or put path first reject a null reference, then lock the
 * object, then forward to the method of the same name. Yes-or-no answers return as 1 or 0 in
 * int32Result. Objects begin in WXMPFiles_CTor_1 with one client reference and are deleted when
 * WXMPFiles_DecrementRefCount_1 drops the last one.
 */
#include "model/xmp/xmp_sdk/xmpfiles/WXMPFiles.hpp"

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMP_Catch.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/LinkedInHandlers.hpp"

namespace {

// Undoes the conversion of the pointer that WXMPFiles_CTor_1 handed out. Nothing is checked, so a
// reference from elsewhere or one already released must not come here.
XMPFiles* Files(XMPFilesRef ref)
{
    return reinterpret_cast<XMPFiles*>(ref);
}

// Must run before the lock is taken, because the lock is a member of the object itself.
void RequireObject(XMPFilesRef ref)
{
    if (!ref)
        XMP_Throw("Null XMPFiles object", kXMPErr_BadObject);
}

} // namespace

void WXMPFiles_Initialize_1(XMP_OptionBits options, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        // Before the first initialisation, so the registry is filled with the linked-in rows.
        XMPFiles::SetHandlerRows(RegisterLinkedInHandlers);
        wResult->int32Result = XMPFiles::Initialize(options, nullptr, nullptr);
    });
}

void WXMPFiles_CTor_1(WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        auto* files = new XMPFiles();
        // This count belongs to the caller, who gives it back through
        // WXMPFiles_DecrementRefCount_1.
        files->clientRefCount = 1;
        wResult->ptrResult = files;
    });
}

void WXMPFiles_DecrementRefCount_1(XMPFilesRef xmpObjRef)
{
    WrapperResult ignored;
    WXMP_Bridge(&ignored, [&] {
        // Null is accepted quietly here, whereas the other calls that take a reference report
        // kXMPErr_BadObject.
        if (!xmpObjRef)
            return;
        XMPFiles* files = Files(xmpObjRef);
        XMP_AutoLock objLock(&files->lock, true);
        --files->clientRefCount;
        // A count of 2 drops to 1 and the object stays; a count of 1 drops to 0 and it is deleted.
        if (files->clientRefCount <= 0) {
            // The lock lives inside the object about to be deleted. It is released first and the
            // guard's pointer cleared, so that the guard does not touch freed memory when it goes
            // out of scope.
            objLock.lock->Release();
            objLock.lock = nullptr;
            delete files;
        }
    });
}

void WXMPFiles_OpenFile_1(XMPFilesRef xmpObjRef, XMP_StringPtr filePath, XMP_FileFormat format,
                          XMP_OptionBits openFlags, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        RequireObject(xmpObjRef);
        XMPFiles* files = Files(xmpObjRef);
        XMP_AutoLock objLock(&files->lock, true);
        wResult->int32Result = files->OpenFile(filePath, format, openFlags);
    });
}

void WXMPFiles_CloseFile_1(XMPFilesRef xmpObjRef, XMP_OptionBits closeFlags, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        RequireObject(xmpObjRef);
        XMPFiles* files = Files(xmpObjRef);
        XMP_AutoLock objLock(&files->lock, true);
        files->CloseFile(closeFlags);
    });
}

void WXMPFiles_GetFileInfo_1(XMPFilesRef xmpObjRef, void* clientPath, XMP_OptionBits* openFlags, XMP_FileFormat* format,
                             XMP_OptionBits* handlerFlags, SetClientStringProc SetClientString, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        RequireObject(xmpObjRef);
        XMPFiles* files = Files(xmpObjRef);
        // A pure query, so it asks for the shared lock; the other calls here lock for writing.
        XMP_AutoLock objLock(&files->lock, false);
        XMP_StringPtr pathStr = nullptr;
        XMP_StringLen pathLen = 0;
        const bool isOpen = files->GetFileInfo(&pathStr, &pathLen, openFlags, format, handlerFlags);
        // pathStr points to text the client does not own, so it is copied out while the lock is
        // held. When no file is open, the client's string keeps its old value.
        if (isOpen && clientPath)
            SetClientString(clientPath, pathStr, pathLen);
        wResult->int32Result = isOpen;
    });
}

void WXMPFiles_GetXMP_1(XMPFilesRef xmpObjRef, XMPMetaRef xmpRef, void* clientPacket, XMP_PacketInfo* packetInfo,
                        SetClientStringProc SetClientString, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        RequireObject(xmpObjRef);
        XMPFiles* files = Files(xmpObjRef);
        // Locks for writing although the call only fetches, so two threads cannot run it on one
        // object at once.
        XMP_AutoLock objLock(&files->lock, true);
        XMP_StringPtr packetStr = nullptr;
        XMP_StringLen packetLen = 0;
        bool hasXMP;
        if (xmpRef) {
            // Wraps the client's own reference, so what is parsed lands in the client's object.
            // Without a reference, the other branch passes null and only the packet and its info
            // are fetched.
            SXMPMeta xmpObj(xmpRef);
            hasXMP = files->GetXMP(&xmpObj, &packetStr, &packetLen, packetInfo);
        } else {
            hasXMP = files->GetXMP(nullptr, &packetStr, &packetLen, packetInfo);
        }
        if (hasXMP && clientPacket)
            SetClientString(clientPacket, packetStr, packetLen);
        wResult->int32Result = hasXMP;
    });
}

void WXMPFiles_PutXMP_1(XMPFilesRef xmpObjRef, XMPMetaRef xmpRef, XMP_StringPtr xmpPacket, XMP_StringLen xmpPacketLen,
                        WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        RequireObject(xmpObjRef);
        XMPFiles* files = Files(xmpObjRef);
        XMP_AutoLock objLock(&files->lock, true);
        // The object wins when both forms are given; the packet text is used only without a
        // reference.
        if (xmpRef)
            files->PutXMP(SXMPMeta(xmpRef));
        else
            files->PutXMP(xmpPacket, xmpPacketLen);
    });
}
