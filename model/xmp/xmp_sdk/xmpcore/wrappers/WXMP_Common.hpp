#pragma once

// What the client templates and the wrapper functions share: the opaque references, the result record
// of one call and the string set-procedure. Nothing of the core's internals is visible from here.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

struct __XMPMeta__;
struct __XMPIterator__;
using XMPMetaRef = __XMPMeta__*;
using XMPIteratorRef = __XMPIterator__*;

// Assigns exactly `valueLen` bytes to the client's string object.
using SetClientStringProc = void (*)(void* clientPtr, XMP_StringPtr valuePtr, XMP_StringLen valueLen);

// One per call. On failure the message is never null and the 32-bit result holds the error id.
struct WrapperResult {
    XMP_StringPtr errMessage = nullptr;
    void* ptrResult = nullptr;
    XMP_Int64 int64Result = 0;
    XMP_Int32 int32Result = 0;
};

// The client side of the bridge: a failure reported in the record becomes a thrown XMP_Error. The
// message stays readable: an error's own text is static, another exception's is kept per thread.
inline void XMP_CheckWrapperResult(const WrapperResult& wResult)
{
    if (wResult.errMessage)
        throw XMP_Error(wResult.int32Result, wResult.errMessage);
}
