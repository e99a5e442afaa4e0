#pragma once

// The native metadata of an ASF file (creation date, title, author, copyright, description, copyright URL),
// the digest that tells whether the XMP already holds it, and its import into and export from the XMP.

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <string>

class ASF_LegacyManager {
public:
    enum fieldType {
        fieldCreationDate = 0,
        fieldTitle,
        fieldAuthor,
        fieldCopyright,
        fieldDescription,
        fieldCopyrightURL,
        fieldLast
    };
    // The bits of the export mask: which native objects carry exported changes.
    enum objectType { objectFileProperties = 1, objectContentDescription = 2, objectContentBranding = 4 };

    ASF_LegacyManager() = default;
    virtual ~ASF_LegacyManager() = default;

    // Stores the value cut to the field's longest length (UTF-16 text on a character boundary, keeping its NUL);
    // false for an unknown field.
    [[nodiscard]] bool SetField(fieldType field, const std::string& value);
    std::string GetField(fieldType field) const;
    static XMP_Uns32 GetFieldMaxSize(fieldType field);

    void SetBroadcast(bool isBroadcast) { broadcast = isBroadcast; }
    bool GetBroadcast() const { return broadcast; }
    void SetPadding(XMP_Uns64 bytes) { padding = bytes; }
    void AddPadding(XMP_Uns64 bytes) { padding += bytes; }
    XMP_Uns64 GetPadding() const { return padding; }

    void ComputeDigest();
    const std::string& GetDigest() const { return digest; }
    [[nodiscard]] bool CheckDigest(const SXMPMeta& xmp);
    void SetDigest(SXMPMeta* xmp);

    void ImportLegacy(SXMPMeta* xmp);
    void ExportLegacy(const SXMPMeta& xmp);
    bool hasLegacyChanged() const { return exportMask != 0; }
    XMP_Int64 getLegacyDiff() const { return exportMask != 0 ? legacyDiff : 0; }
    XMP_Uns32 changedObjects() const { return exportMask; }

    static void ConvertMSDateToISODate(const std::string& source, std::string* dest);
    // Nothing is stored for text that is not a date of the years 1601 to 30827, which the field cannot hold.
    static void ConvertISODateToMSDate(const std::string& source, std::string* dest);
    static int DaysInMonth(XMP_Int32 year, XMP_Int32 month);
    static void NormalizeStringTrailingNull(std::string& value);
    static void NormalizeStringDisplayASCII(std::string& value);

private:
    std::string fields[fieldLast];
    bool broadcast = false;
    std::string digest;
    bool digestComputed = false;
    XMP_Uns32 exportMask = 0;
    XMP_Int64 legacyDiff = 0;
    XMP_Uns64 padding = 0;
};
