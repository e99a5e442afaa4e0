#pragma once

// Moving values between native blocks and XMP, driven by tables of rows: which native value maps to which
// property, how each side stores it, and which side wins.

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IMetadata.h"

#include <string>

enum NativeType : XMP_Uns32 {
    kNativeType_Str = 0,
    kNativeType_StrASCII = 1,
    kNativeType_StrUTF8 = 2,
    kNativeType_StrLocal = 3,
    kNativeType_Uns64 = 4,
    kNativeType_Uns32 = 5,
    kNativeType_Int32 = 6,
    kNativeType_Uns16 = 7,
};

enum XMPForm : XMP_Uns32 {
    kXMPForm_Simple = 0,
    kXMPForm_AltText = 1,
    kXMPForm_UnorderedArray = 2,
    kXMPForm_OrderedArray = 3,
};

enum ExportMode : XMP_Uns32 {
    kExport_Never = 0,
    kExport_Always = 1,     // the native value goes when the property is absent
    kExport_NoDelete = 2,   // the native value stays when the property is absent
    kExport_InjectOnly = 3, // only while the native block has no value
};

// One row; a row without a namespace ends a table.
struct MetadataPropertyInfo {
    XMP_StringPtr mNamespace;
    XMP_StringPtr mProperty;
    XMP_Uns32 mNativeId;
    XMP_Uns32 mNativeType;
    XMP_Uns32 mXmpForm;
    bool mRemoveWhenNativeAbsent;
    bool mXmpWins;
    XMP_Uns32 mExportMode;
};

// Whether existing XMP values keep priority over native ones on import.
enum class XMPPriority { Native, XMP };

class IReconcile {
public:
    virtual ~IReconcile() = default;
    // True when the XMP changed.
    virtual bool importToXMP(SXMPMeta& outXMP, const MetadataSet& inMetaData) = 0;
    // True when any native block changed.
    virtual bool exportFromXMP(MetadataSet& outMetaData, SXMPMeta& inXMP) = 0;

    static bool importNativeToXMP(SXMPMeta& outXMP, const IMetadata& nativeMeta, const MetadataPropertyInfo* table,
                                  XMPPriority priority);
    static bool exportXMPToNative(IMetadata& outNativeMeta, SXMPMeta& inXMP, const MetadataPropertyInfo* table);
    // Stops at the first NUL; characters past ASCII become one "?" each.
    static void convertToASCII(const std::string& input, std::string& output);
};
