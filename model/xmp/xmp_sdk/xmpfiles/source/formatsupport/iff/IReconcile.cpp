/*
 * Copies values between a native block and XMP, row by row, until a row has a null namespace. On
 * import, NativeText turns the native value into text, which is then written in the row's XMP
 * form. On export the property is read as text and StoreNative converts it to the row's native
 * type. Text is thus the common form in the middle, and the row's flags decide which side wins and
 * what an absent value causes.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IReconcile.h"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"

#include <cstdio>

namespace {

bool XMPHolds(const SXMPMeta& xmp, const MetadataPropertyInfo& row)
{
    switch (row.mXmpForm) {
    case kXMPForm_AltText: {
        std::string actualLang;
        // GetLocalizedText can fall back to another language, so the language it reports is
        // checked: a property with only a French item does not count as held.
        return xmp.GetLocalizedText(row.mNamespace, row.mProperty, "", "x-default", &actualLang, nullptr, nullptr) &&
               actualLang == "x-default";
    }
    case kXMPForm_UnorderedArray:
    case kXMPForm_OrderedArray:
        // XMP arrays count from 1, so item 1 exists exactly when the array has any item.
        return xmp.DoesArrayItemExist(row.mNamespace, row.mProperty, 1);
    default:
        return xmp.DoesPropertyExist(row.mNamespace, row.mProperty);
    }
}

// The row's native type must match the T the block stored the value under, otherwise getValue
// throws; it also throws for an absent id, so the caller checks valueExists first.
std::string NativeText(const IMetadata& native, const MetadataPropertyInfo& row)
{
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so 32 bytes leave room for
    // the NUL.
    char number[32];
    std::string text;
    switch (row.mNativeType) {
    case kNativeType_Str:
        return native.getValue<std::string>(row.mNativeId);
    case kNativeType_StrASCII:
        IReconcile::convertToASCII(native.getValue<std::string>(row.mNativeId), text);
        return text;
    case kNativeType_StrUTF8:
    case kNativeType_StrLocal:
        ReconcileUtils::NativeToUTF8(native.getValue<std::string>(row.mNativeId), &text);
        return text;
    case kNativeType_Uns64:
        std::snprintf(number, sizeof number, "%llu", (unsigned long long)native.getValue<XMP_Uns64>(row.mNativeId));
        return number;
    case kNativeType_Uns32:
        std::snprintf(number, sizeof number, "%lu", (unsigned long)native.getValue<XMP_Uns32>(row.mNativeId));
        return number;
    case kNativeType_Int32:
        SXMPUtils::ConvertFromInt(native.getValue<XMP_Int32>(row.mNativeId), "", &text);
        return text;
    case kNativeType_Uns16:
        std::snprintf(number, sizeof number, "%lu", (unsigned long)native.getValue<XMP_Uns16>(row.mNativeId));
        return number;
    default:
        XMP_Throw("Unknown native data type", kXMPErr_InternalFailure);
    }
}

// Integer conversions whose bad value (4) skips the row; other failures, among them 5 for empty text, pass on.
// The client door reports empty text as a bad parameter, so it is told apart here.
template <class Convert> bool Converted(const std::string& text, Convert convert)
{
    if (text.empty())
        XMP_Throw("Empty convert-from string", kXMPErr_BadValue);
    try {
        convert();
        return true;
    } catch (const XMP_Error& error) {
        if (error.GetID() == kXMPErr_BadParam)
            return false; // the table says a value the native side cannot hold is left as it was
        throw;
    }
}

void StoreNative(IMetadata& native, const MetadataPropertyInfo& row, const std::string& value)
{
    std::string text;
    switch (row.mNativeType) {
    case kNativeType_Str:
    case kNativeType_StrUTF8:
        native.setValue<std::string>(row.mNativeId, value);
        return;
    case kNativeType_StrASCII:
        IReconcile::convertToASCII(value, text);
        native.setValue<std::string>(row.mNativeId, text);
        return;
    case kNativeType_StrLocal:
        ReconcileUtils::UTF8ToLocal(value.data(), value.size(), &text);
        native.setValue<std::string>(row.mNativeId, text);
        return;
    case kNativeType_Uns64: {
        XMP_Int64 number = 0;
        // The conversion is signed, so negatives are dropped before the cast; -1 would otherwise
        // be stored as 18446744073709551615.
        if (Converted(value, [&] { number = SXMPUtils::ConvertToInt64(value); }) && number >= 0)
            native.setValue<XMP_Uns64>(row.mNativeId, XMP_Uns64(number));
        return;
    }
    case kNativeType_Uns32: {
        XMP_Int32 number = 0;
        if (Converted(value, [&] { number = SXMPUtils::ConvertToInt(value); }) && number >= 0)
            native.setValue<XMP_Uns32>(row.mNativeId, XMP_Uns32(number));
        return;
    }
    case kNativeType_Int32: {
        XMP_Int32 number = 0;
        if (Converted(value, [&] { number = SXMPUtils::ConvertToInt(value); }))
            native.setValue<XMP_Int32>(row.mNativeId, number);
        return;
    }
    case kNativeType_Uns16: {
        XMP_Int32 number = 0;
        if (Converted(value, [&] { number = SXMPUtils::ConvertToInt(value); }) && number >= 0)
            native.setValue<XMP_Uns16>(row.mNativeId, XMP_Uns16(number & 0xFFFF));
        return;
    }
    default:
        XMP_Throw("Unknown native data type", kXMPErr_InternalFailure);
    }
}

} // namespace

bool IReconcile::importNativeToXMP(SXMPMeta& outXMP, const IMetadata& nativeMeta, const MetadataPropertyInfo* table,
                                   XMPPriority priority)
{
    bool changed = false;
    for (const MetadataPropertyInfo* row = table; row->mNamespace; ++row) {
        // Taken before the row writes anything, since both the priority test and the removal
        // branch depend on the earlier state.
        const bool holds = XMPHolds(outXMP, *row);
        // XMP is kept only if the row and the caller both say so. With mXmpWins set but priority
        // Native, the native text still replaces the property.
        if (row->mXmpWins && priority == XMPPriority::XMP && holds)
            continue;
        if (nativeMeta.valueExists(row->mNativeId)) {
            const std::string text = NativeText(nativeMeta, *row);
            // An empty native text leaves the property as it is; the removal below applies only
            // when the block has no such value at all.
            if (text.empty())
                continue;
            // The core takes a NUL-terminated text, so a value ends at its first NUL.
            switch (row->mXmpForm) {
            case kXMPForm_OrderedArray:
            case kXMPForm_UnorderedArray:
                // Appending alone would extend an existing array, so the old one goes first: a
                // held [A, B] and a native C end as [C].
                outXMP.DeleteProperty(row->mNamespace, row->mProperty);
                outXMP.AppendArrayItem(row->mNamespace, row->mProperty,
                                       row->mXmpForm == kXMPForm_OrderedArray ? kXMP_PropArrayIsOrdered
                                                                              : kXMP_PropValueIsArray,
                                       text.c_str());
                break;
            case kXMPForm_AltText:
                outXMP.SetLocalizedText(row->mNamespace, row->mProperty, "", "x-default", text.c_str());
                break;
            case kXMPForm_Simple:
                outXMP.SetProperty(row->mNamespace, row->mProperty, text.c_str());
                break;
            default:
                XMP_Throw("Unknown XMP data type", kXMPErr_InternalFailure);
            }
            changed = true;
        } else if (holds && row->mRemoveWhenNativeAbsent) {
            outXMP.DeleteProperty(row->mNamespace, row->mProperty);
            changed = true;
        }
    }
    return changed;
}

bool IReconcile::exportXMPToNative(IMetadata& outNativeMeta, SXMPMeta& inXMP, const MetadataPropertyInfo* table)
{
    for (const MetadataPropertyInfo* row = table; row->mNamespace; ++row) {
        if (row->mExportMode == kExport_Never)
            continue;
        std::string value;
        bool present = false;
        switch (row->mXmpForm) {
        case kXMPForm_AltText: {
            std::string actualLang;
            // actualLang is not compared here, so a text found through the language fallback is
            // exported too, whereas XMPHolds insists on "x-default".
            present =
                inXMP.GetLocalizedText(row->mNamespace, row->mProperty, "", "x-default", &actualLang, &value, nullptr);
            break;
        }
        case kXMPForm_UnorderedArray:
        case kXMPForm_OrderedArray:
            // Only the first item reaches the native side: [A, B] exports A. The count is tested
            // first so that item 1 is not requested from an empty or missing array.
            present = inXMP.CountArrayItems(row->mNamespace, row->mProperty) > 0 &&
                      inXMP.GetArrayItem(row->mNamespace, row->mProperty, 1, &value, nullptr);
            break;
        default:
            present = inXMP.GetProperty(row->mNamespace, row->mProperty, &value, nullptr);
            break;
        }
        if (present) {
            // With kExport_InjectOnly, a native "A" and an XMP "B" leave "A" in place; "B" is
            // stored only if the block has no value for the id.
            if (row->mExportMode != kExport_InjectOnly || !outNativeMeta.valueExists(row->mNativeId))
                StoreNative(outNativeMeta, *row, value);
        } else if (row->mExportMode == kExport_Always) {
            outNativeMeta.deleteValue(row->mNativeId);
        }
    }
    // Covers the whole block, so changes made before this call and not yet reset count as well.
    return outNativeMeta.hasChanged();
}

void IReconcile::convertToASCII(const std::string& input, std::string& output)
{
    output.clear();
    // Decided once for the whole input, including bytes behind a NUL. It sets the unit of
    // replacement: the UTF-8 pair C3 A9 gives one "?", while E9 E8, which is not UTF-8, gives two.
    const bool utf8 = ReconcileUtils::IsUTF8(input.data(), input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        const XMP_Uns8 byte = XMP_Uns8(input[i]);
        if (byte == 0)
            break;
        if (byte < 0x80) {
            output += char(byte);
        } else if (!utf8) {
            output += '?';
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            output += '?';
            // The loop's own step passes the lead byte, so i moves here only over the continuation
            // bytes: one for this range, two and three in the branches below.
            i += 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            output += '?';
            i += 2;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            output += '?';
            i += 3;
        }
    }
}
