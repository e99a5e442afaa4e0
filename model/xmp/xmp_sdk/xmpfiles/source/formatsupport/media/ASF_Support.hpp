#pragma once

// The object structure of ASF files: the walk over the top-level objects (never reading or seeking past the
// stream's end), the legacy fields of the header object, its rebuilding with changed fields, and the XMP
// object. Every operation reports failure as false; the handler decides what follows.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <string>
#include <vector>

class ASF_LegacyManager;
class XMP_IO;
class XMP_ProgressTracker;

struct ASF_GUID {
    XMP_Uns8 bytes[16] = {};
};

bool IsEqualGUID(const ASF_GUID& left, const ASF_GUID& right);

extern const ASF_GUID ASF_Header_Object;
extern const ASF_GUID ASF_File_Properties_Object;
extern const ASF_GUID ASF_Content_Description_Object;
extern const ASF_GUID ASF_Content_Branding_Object;
extern const ASF_GUID ASF_Header_Extension_Object;
extern const ASF_GUID ASF_Padding_Object;
extern const ASF_GUID ASF_Data_Object;
extern const ASF_GUID ASF_XMP_Metadata;

// The 24 bytes every object starts with.
struct ASF_ObjectBase {
    ASF_GUID guid;
    XMP_Uns64 size = 0;
};

class ASF_Support {
public:
    class ObjectData {
    public:
        virtual ~ObjectData() = default;
        XMP_Uns64 pos = 0;
        XMP_Uns64 len = 0;
        ASF_GUID guid;
        bool xmp = false;
    };

    class ObjectState {
    public:
        virtual ~ObjectState() = default;
        XMP_Uns64 xmpPos = 0;
        XMP_Uns64 xmpLen = 0;
        ObjectData xmpObject;
        std::vector<ObjectData> objects;
    };

    explicit ASF_Support(ASF_LegacyManager* legacyManager = nullptr, XMP_ProgressTracker* progressTracker = nullptr)
        : legacyManager(legacyManager), progressTracker(progressTracker)
    {
    }
    virtual ~ASF_Support() = default;

    // The number of top-level objects found.
    long OpenASF(XMP_IO* fileRef, ObjectState& inOutObjectState);
    [[nodiscard]] bool ReadObject(XMP_IO* fileRef, ObjectState& inOutObjectState, XMP_Uns64* objectLength,
                                  XMP_Uns64& inOutPosition);
    [[nodiscard]] bool ReadHeaderObject(XMP_IO* fileRef, ObjectState& inOutObjectState, const ObjectData& newObject);
    [[nodiscard]] bool ReadHeaderExtensionObject(XMP_IO* fileRef, ObjectState& inOutObjectState, XMP_Uns64 pos,
                                                 const ASF_ObjectBase& objectBase);

    // The rebuilt header object from the old one's bytes; with usePadding it must come out exactly as long as
    // the old one, else false.
    [[nodiscard]] bool BuildHeaderObject(const std::string& oldHeader, ASF_LegacyManager& legacyManager,
                                         bool usePadding, std::string* newHeader);
    // Writes the rebuilt header at the destination's offset, or over the old one when both streams are one.
    [[nodiscard]] bool WriteHeaderObject(XMP_IO* sourceRef, XMP_IO* destRef, const ObjectData& object,
                                         ASF_LegacyManager& legacyManager, bool usePadding);
    [[nodiscard]] bool UpdateHeaderObject(XMP_IO* fileRef, const ObjectData& object, ASF_LegacyManager& legacyManager);
    [[nodiscard]] bool UpdateFileSize(XMP_IO* fileRef);

    [[nodiscard]] static bool WriteHeaderExtensionObject(const std::string& buffer, std::string* header,
                                                         const ASF_ObjectBase& objectBase);
    [[nodiscard]] static bool CreatePaddingObject(std::string* header, XMP_Uns64 size);
    [[nodiscard]] static bool WriteXMPObject(XMP_IO* fileRef, XMP_Uns32 len, const char* inBuffer);
    [[nodiscard]] static bool CopyObject(XMP_IO* sourceRef, XMP_IO* destRef, const ObjectData& object);
    [[nodiscard]] static bool ReadBuffer(XMP_IO* fileRef, XMP_Uns64 pos, XMP_Uns64 len, char* outBuffer);
    [[nodiscard]] static bool WriteBuffer(XMP_IO* fileRef, XMP_Uns64 pos, XMP_Uns32 len, const char* inBuffer);
    static void ReplaceString(std::string& operand, const std::string& str, size_t offset, size_t count);

private:
    ASF_LegacyManager* legacyManager;
    XMP_ProgressTracker* progressTracker;
    XMP_Uns64 posFileSizeInfo = 0;
};
