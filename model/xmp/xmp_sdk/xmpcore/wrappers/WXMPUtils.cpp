/*
 * C entry points to XMPUtils: composing paths, converting between text and values, handling dates,
 * and working on whole metadata objects. All but the date comparison run inside WXMP_Bridge, which
 * turns an exception into an error in the WrapperResult. Text is built in local strings and
 * delivered last, so a failure before that leaves the client's strings alone. Calls that take
 * objects test the main reference before they lock anything, and lock for writing only the object
 * they change.
 */
#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMPUtils.hpp"

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMP_Bridge.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"

namespace {

// Must run before the lock is taken, because the lock lies inside the object. It is used for the
// main object of a call, including calls that only read it.
void CheckOutputObject(XMPMetaRef xmpRef)
{
    if (!xmpRef)
        XMP_Throw("Output XMP pointer is null", kXMPErr_BadParam);
}

// Shared by the conversions to bool, int and 64-bit int, so an empty text is an error there and
// not a 0.
void CheckStringValue(XMP_StringPtr strValue)
{
    if (!strValue || !*strValue)
        XMP_Throw("Empty string value", kXMPErr_BadParam);
}

// The date functions write their result through this pointer, so it is tested before any work is
// done.
void CheckOutputDate(const XMP_DateTime* date)
{
    if (!date)
        XMP_Throw("Null output date", kXMPErr_BadParam);
}

} // namespace

extern "C" {

// Works on names alone: no object is involved, so nothing is locked and the array need not exist.
void WXMPUtils_ComposeArrayItemPath_1(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                                      void* fullPath, SetClientStringProc SetClientString, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(arrayName, "Empty array name");
        XMP_VarString path;
        XMPUtils::ComposeArrayItemPath(schemaNS, arrayName, itemIndex, &path);
        WXMP_Deliver(fullPath, SetClientString, path);
    });
}

// The field's own namespace is needed as well as the schema, since the path has to name the field
// with the prefix of that namespace.
void WXMPUtils_ComposeStructFieldPath_1(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                                        XMP_StringPtr fieldName, void* fullPath, SetClientStringProc SetClientString,
                                        WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(structName, "Empty struct name");
        WXMP_CheckNS(fieldNS, "Empty field namespace URI");
        WXMP_CheckName(fieldName, "Empty field name");
        XMP_VarString path;
        XMPUtils::ComposeStructFieldPath(schemaNS, structName, fieldNS, fieldName, &path);
        WXMP_Deliver(fullPath, SetClientString, path);
    });
}

// format may be null, which goes on as an empty format through WXMP_OrEmpty. The 64-bit and
// floating-point versions do the same.
void WXMPUtils_ConvertFromInt_1(XMP_Int32 binValue, XMP_StringPtr format, void* strValue,
                                SetClientStringProc SetClientString, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        XMP_VarString text;
        XMPUtils::ConvertFromInt(binValue, WXMP_OrEmpty(format), &text);
        WXMP_Deliver(strValue, SetClientString, text);
    });
}

void WXMPUtils_ConvertFromInt64_1(XMP_Int64 binValue, XMP_StringPtr format, void* strValue,
                                  SetClientStringProc SetClientString, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        XMP_VarString text;
        XMPUtils::ConvertFromInt64(binValue, WXMP_OrEmpty(format), &text);
        WXMP_Deliver(strValue, SetClientString, text);
    });
}

void WXMPUtils_ConvertFromFloat_1(double binValue, XMP_StringPtr format, void* strValue,
                                  SetClientStringProc SetClientString, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        XMP_VarString text;
        XMPUtils::ConvertFromFloat(binValue, WXMP_OrEmpty(format), &text);
        WXMP_Deliver(strValue, SetClientString, text);
    });
}

void WXMPUtils_ConvertFromDate_1(const XMP_DateTime& binValue, void* strValue, SetClientStringProc SetClientString,
                                 WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        XMP_VarString text;
        XMPUtils::ConvertFromDate(binValue, &text);
        WXMP_Deliver(strValue, SetClientString, text);
    });
}

void WXMPUtils_ConvertToBool_1(XMP_StringPtr strValue, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckStringValue(strValue);
        wResult->int32Result = XMPUtils::ConvertToBool(strValue);
    });
}

// int32Result is the number itself, so the text "0" gives 0 with no error. Only errMessage tells a
// failure from a real 0.
void WXMPUtils_ConvertToInt_1(XMP_StringPtr strValue, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckStringValue(strValue);
        wResult->int32Result = XMPUtils::ConvertToInt(strValue);
    });
}

// The only conversion here that answers in int64Result; int32Result would be too narrow.
void WXMPUtils_ConvertToInt64_1(XMP_StringPtr strValue, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckStringValue(strValue);
        wResult->int64Result = XMPUtils::ConvertToInt64(strValue);
    });
}

void WXMPUtils_ConvertToDate_1(XMP_StringPtr strValue, XMP_DateTime* binValue, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckOutputDate(binValue);
        XMPUtils::ConvertToDate(strValue, binValue);
    });
}

void WXMPUtils_CurrentDateTime_1(XMP_DateTime* time, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckOutputDate(time);
        XMPUtils::CurrentDateTime(time);
    });
}

// time is input and output at once: the converted date overwrites the given one, so a caller that
// still needs the local time has to copy it first.
void WXMPUtils_ConvertToUTCTime_1(XMP_DateTime* time, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckOutputDate(time);
        XMPUtils::ConvertToUTCTime(time);
    });
}

void WXMPUtils_CompareDateTime_1(const XMP_DateTime& left, const XMP_DateTime& right, WrapperResult* wResult)
{
    // Raises nothing, so it needs no bridge.
    wResult->errMessage = nullptr;
    // The sign is the answer: negative if left is earlier, 0 if both are the same moment, positive
    // if left is later.
    wResult->int32Result = XMPUtils::CompareDateTime(left, right);
}

// Splits one object's metadata into the standard part, the extended part and the digest that links
// them. All three are computed before the first is delivered, so a failure in the packaging
// delivers none of them.
void WXMPUtils_PackageForJPEG_1(XMPMetaRef xmpRef, void* stdStr, void* extStr, void* digestStr,
                                SetClientStringProc SetClientString, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckOutputObject(xmpRef);
        // Reading is enough, as the object is passed by const-like use and the results go to
        // separate strings; the lock is held until they are delivered.
        XMP_AutoLock objLock(&WXMP_Meta(xmpRef)->lock, false);
        XMP_VarString standard, extended, digest;
        XMPUtils::PackageForJPEG(*WXMP_Meta(xmpRef), &standard, &extended, &digest);
        WXMP_Deliver(stdStr, SetClientString, standard);
        WXMP_Deliver(extStr, SetClientString, extended);
        WXMP_Deliver(digestStr, SetClientString, digest);
    });
}

void WXMPUtils_MergeFromJPEG_1(XMPMetaRef fullXMP, XMPMetaRef extendedXMP, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckOutputObject(fullXMP);
        // Must come before the locks: the same object would be locked for writing and then for
        // reading by one thread, which would never get the second lock.
        if (fullXMP == extendedXMP)
            XMP_Throw("Full and extended XMP pointers match", kXMPErr_BadParam);
        // The full object receives the merged data and is locked for writing; the extended one is
        // only read.
        XMP_AutoLock fullLock(&WXMP_Meta(fullXMP)->lock, true);
        XMP_AutoLock extLock(&WXMP_Meta(extendedXMP)->lock, false);
        XMPUtils::MergeFromJPEG(WXMP_Meta(fullXMP), *WXMP_Meta(extendedXMP));
    });
}

void WXMPUtils_CatenateArrayItems_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                    XMP_StringPtr separator, XMP_StringPtr quotes, XMP_OptionBits options,
                                    void* catedStr, SetClientStringProc SetClientString, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckOutputObject(xmpRef);
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(arrayName, "Empty array name");
        XMP_AutoLock objLock(&WXMP_Meta(xmpRef)->lock, false);
        XMP_VarString text;
        // The defaults apply to null only; an empty string is passed on as given. With a null
        // separator the items one and two are joined as one; two.
        XMPUtils::CatenateArrayItems(*WXMP_Meta(xmpRef), schemaNS, arrayName, separator ? separator : "; ",
                                     quotes ? quotes : "\"", options, &text);
        WXMP_Deliver(catedStr, SetClientString, text);
    });
}

// The reverse of WXMPUtils_CatenateArrayItems_1: the text is split into items of the array, so the
// object is locked for writing. A null catedStr counts as empty text.
void WXMPUtils_SeparateArrayItems_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                    XMP_OptionBits options, XMP_StringPtr catedStr, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckOutputObject(xmpRef);
        WXMP_CheckSchema(schemaNS);
        WXMP_CheckName(arrayName, "Empty array name");
        XMP_AutoLock objLock(&WXMP_Meta(xmpRef)->lock, true);
        XMPUtils::SeparateArrayItems(WXMP_Meta(xmpRef), schemaNS, arrayName, options, WXMP_OrEmpty(catedStr));
    });
}

void WXMPUtils_ApplyTemplate_1(XMPMetaRef workingXMP, XMPMetaRef templateXMP, XMP_OptionBits actions,
                               WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckOutputObject(workingXMP);
        // One lock cannot be held for writing and reading at once by one thread.
        if (workingXMP == templateXMP)
            XMP_Throw("Working and template XMP pointers match", kXMPErr_BadParam);
        // Only the working object is changed, so other threads may go on reading the template.
        XMP_AutoLock workingLock(&WXMP_Meta(workingXMP)->lock, true);
        XMP_AutoLock templateLock(&WXMP_Meta(templateXMP)->lock, false);
        XMPUtils::ApplyTemplate(WXMP_Meta(workingXMP), *WXMP_Meta(templateXMP), actions);
    });
}

// The names are not checked as elsewhere, because both may be left out: null becomes empty, which
// widens the removal instead of being an error.
void WXMPUtils_RemoveProperties_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                  XMP_OptionBits options, WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckOutputObject(xmpRef);
        XMP_AutoLock objLock(&WXMP_Meta(xmpRef)->lock, true);
        XMPUtils::RemoveProperties(WXMP_Meta(xmpRef), WXMP_OrEmpty(schemaNS), WXMP_OrEmpty(propName), options);
    });
}

// Copies a subtree within one object or between two. Only the source names are required, since the
// destination names fall back to them.
void WXMPUtils_DuplicateSubtree_1(XMPMetaRef source, XMPMetaRef dest, XMP_StringPtr sourceNS, XMP_StringPtr sourceRoot,
                                  XMP_StringPtr destNS, XMP_StringPtr destRoot, XMP_OptionBits options,
                                  WrapperResult* wResult)
{
    WXMP_Bridge(wResult, [&] {
        CheckOutputObject(dest);
        WXMP_CheckNS(sourceNS, "Empty source schema URI");
        WXMP_CheckName(sourceRoot, "Empty source root name");
        // When source and dest are the same object, the null pointer makes this lock do nothing
        // and destLock alone protects both sides. Otherwise one thread would ask for the same lock
        // twice, first for reading and then for writing.
        XMP_AutoLock sourceLock(source == dest ? nullptr : &WXMP_Meta(source)->lock, false);
        XMP_AutoLock destLock(&WXMP_Meta(dest)->lock, true);
        // Each destination name falls back on its own, and only for null. With sourceRoot "A",
        // destNS given and destRoot null, the copy is named "A" in the destination's namespace.
        XMPUtils::DuplicateSubtree(*WXMP_Meta(source), WXMP_Meta(dest), sourceNS, sourceRoot,
                                   destNS ? destNS : sourceNS, destRoot ? destRoot : sourceRoot, options);
    });
}

} // extern "C"
