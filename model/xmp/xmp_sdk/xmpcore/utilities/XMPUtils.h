#pragma once

// Path composition, the text forms of simple values and dates, date-time arithmetic, array text,
// templates, removal, duplication and JPEG packaging.

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"

class XMPMeta;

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

    // ---- Array text.

    static void CatenateArrayItems(const XMPMeta& xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                   XMP_StringPtr separator, XMP_StringPtr quotes, XMP_OptionBits options,
                                   XMP_VarString* catedStr);
    static void SeparateArrayItems(XMPMeta* xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                   XMP_OptionBits options, XMP_StringPtr catedStr);

    // ---- Whole trees.

    static void ApplyTemplate(XMPMeta* workingXMP, const XMPMeta& templateXMP, XMP_OptionBits actions);
    static void RemoveProperties(XMPMeta* xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                 XMP_OptionBits options);
    static void DuplicateSubtree(const XMPMeta& source, XMPMeta* dest, XMP_StringPtr sourceNS, XMP_StringPtr sourceRoot,
                                 XMP_StringPtr destNS, XMP_StringPtr destRoot, XMP_OptionBits options);

    // ---- JPEG files: one standard packet of at most 65000 bytes, the rest in an extended packet.

    static void PackageForJPEG(const XMPMeta& origXMP, XMP_VarString* stdStr, XMP_VarString* extStr,
                               XMP_VarString* digestStr);
    static void MergeFromJPEG(XMPMeta* fullXMP, const XMPMeta& extendedXMP);

    // Space, tab, line feed and carriage return.
    static XMP_VarString* WhiteSpaceStrPtr;
};

// Days in a month of the proleptic calendar; negative years are tested as 1 minus the year.
int DaysInMonth(XMP_Int32 year, XMP_Int32 month);

// Carries every field of the date-time into its range.
void AdjustTimeOverflow(XMP_DateTime* time);

// ---- Characters of array text.

enum UniCharKind {
    UCK_normal,
    UCK_space,
    UCK_comma,
    UCK_semicolon,
    UCK_quote,
    UCK_control,
};

using UniCodePoint = XMP_Uns32;

// The kind of the character at `offset`, its length in bytes and its code point.
void ClassifyCharacter(XMP_StringPtr fullString, size_t fullLength, size_t offset, UniCharKind* charKind,
                       size_t* charSize, UniCodePoint* uniChar);
UniCodePoint GetClosingQuote(UniCodePoint openQuote);
void ApplyQuotes(XMP_VarString* item, UniCodePoint openQuote, UniCodePoint closeQuote, bool allowCommas);
void CodePointToUTF8(UniCodePoint uniChar, XMP_VarString* utf8Str);

bool IsInternalProperty(const XMP_VarString& schema, const XMP_VarString& prop);

// The size a top-level property adds to a compact packet, without its qualifiers.
size_t EstimateSizeForJPEG(const XMP_Node* xmpNode);
