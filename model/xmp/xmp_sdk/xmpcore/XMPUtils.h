#pragma once

// Path composition, the text forms of simple values and dates, and date-time arithmetic.

#include "model/xmp/xmp_sdk/xmpcore/XMPCore_Impl.h"

#include <string>

class XMPUtils {
public:
    static bool Initialize();

    static void ComposeArrayItemPath(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                                     XMP_VarString* fullPath);
    static void ComposeStructFieldPath(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                                       XMP_StringPtr fieldName, XMP_VarString* fullPath);
    static void ComposeQualifierPath(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS,
                                     XMP_StringPtr qualName, XMP_VarString* fullPath);

    static void ConvertFromBool(bool binValue, XMP_VarString* strValue);
    static void ConvertFromInt(XMP_Int32 binValue, XMP_StringPtr format, XMP_VarString* strValue);
    static void ConvertFromInt64(XMP_Int64 binValue, XMP_StringPtr format, XMP_VarString* strValue);
    static void ConvertFromFloat(double binValue, XMP_StringPtr format, XMP_VarString* strValue);
    static void ConvertFromDate(const XMP_DateTime& binValue, XMP_VarString* strValue);

    static bool ConvertToBool(XMP_StringPtr strValue);
    static XMP_Int32 ConvertToInt(XMP_StringPtr strValue);
    static XMP_Int64 ConvertToInt64(XMP_StringPtr strValue);
    static double ConvertToFloat(XMP_StringPtr strValue);
    static void ConvertToDate(XMP_StringPtr strValue, XMP_DateTime* binValue);

    static void CurrentDateTime(XMP_DateTime* time);
    static void SetTimeZone(XMP_DateTime* time);
    static void ConvertToUTCTime(XMP_DateTime* time);
    static int CompareDateTime(const XMP_DateTime& left, const XMP_DateTime& right);

    static void Trim(XMP_VarString& str);

    // Space, tab, line feed and carriage return.
    static XMP_VarString* WhiteSpaceStrPtr;
};

// Days in a month of the proleptic calendar; negative years are tested as 1 minus the year.
int DaysInMonth(XMP_Int32 year, XMP_Int32 month);

// Carries every field of the date-time into its range.
void AdjustTimeOverflow(XMP_DateTime* time);
