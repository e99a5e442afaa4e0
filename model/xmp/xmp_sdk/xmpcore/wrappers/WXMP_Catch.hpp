#pragma once

// How every wrapper of the toolkit, the core's and the file framework's, turns exceptions into its result
// record, so that nothing crosses the door.

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMP_Common.hpp"

#include <exception>

// A copy of a standard exception's text that stays readable on this thread after the call.
XMP_StringPtr WXMP_KeepMessage(const char* text);

template <class Body> void WXMP_Bridge(WrapperResult* wResult, Body&& body) noexcept
{
    wResult->errMessage = nullptr;
    try {
        body();
    } catch (const XMP_Error& error) {
        wResult->int32Result = error.GetID();
        wResult->ptrResult = const_cast<char*>("XMP");
        wResult->errMessage = error.GetErrMsg() ? error.GetErrMsg() : "";
    } catch (const std::exception& error) {
        wResult->int32Result = kXMPErr_StdException;
        wResult->errMessage = WXMP_KeepMessage(error.what());
    } catch (...) {
        wResult->int32Result = kXMPErr_UnknownException;
        wResult->errMessage = "Caught unknown exception";
    }
}
