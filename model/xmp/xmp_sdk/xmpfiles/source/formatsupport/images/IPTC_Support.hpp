#pragma once

// IPTC-IIM blocks: the datasets of record 2 read as UTF-8, changed and rebuilt. Datasets of other records are
// carried along.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/DataCopy.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

enum {
    kIPTC_MapSimple = 0,
    kIPTC_MapLangAlt = 1,
    kIPTC_MapArray = 2,
    kIPTC_MapSpecial = 3,
    kIPTC_Map3Way = 4,
    kIPTC_UnmappedText = 5,
    kIPTC_UnmappedBin = 6,
};

enum {
    kIPTC_IntellectualGenre = 4,
    kIPTC_Title = 5,
    kIPTC_SubjectCode = 12,
    kIPTC_Keyword = 25,
    kIPTC_DateCreated = 55,
    kIPTC_TimeCreated = 60,
    kIPTC_DigitalCreateDate = 62,
    kIPTC_DigitalCreateTime = 63,
    kIPTC_Creator = 80,
    kIPTC_CopyrightNotice = 116,
    kIPTC_Description = 120,
};

struct DataSetCharacteristics {
    XMP_Uns8 id;
    XMP_Uns8 mapForm;
    size_t maxLen;
    XMP_StringPtr xmpNS;
    XMP_StringPtr xmpProp;
};

// One row per dataset of record 2, ascending by id, ended by id 255.
extern const DataSetCharacteristics kKnownDataSets[];

// The row of a dataset, or null when it is not known.
const DataSetCharacteristics* FindKnownDataSet(XMP_Uns8 id);

class IPTC_Manager {
public:
    struct DataSetInfo {
        XMP_Uns8 recordNumber = 0;
        XMP_Uns8 dataSetNumber = 0;
        XMP_Uns32 dataLen = 0;
        XMP_Uns8* dataPtr = nullptr;
    };

    void ParseMemoryDataSets(const void* data, XMP_Uns32 length, DataCopy copy = DataCopy::Copy);
    // The number of record-2 datasets of that number; 0 also when the index is not below it.
    size_t GetDataSet(XMP_Uns8 id, DataSetInfo* info, size_t which = 0) const;
    size_t GetDataSet_UTF8(XMP_Uns8 id, std::string* utf8Str, size_t which = 0) const;

    virtual void SetDataSet_UTF8(XMP_Uns8 id, const void* utf8Ptr, XMP_Uns32 utf8Len, long which = -1) = 0;
    virtual void DeleteDataSet(XMP_Uns8 id, long which = -1) = 0;
    virtual bool IsChanged() = 0;
    virtual void UpdateMemoryDataSets() = 0;

    IPTC_Manager() = default;
    virtual ~IPTC_Manager();
    IPTC_Manager(const IPTC_Manager&) = delete;
    IPTC_Manager& operator=(const IPTC_Manager&) = delete;

    bool UsingUTF8() const { return utf8Encoding; }
    // The current block, after a parse or an update.
    const XMP_Uns8* iptcContent = nullptr;
    XMP_Uns32 iptcLength = 0;

protected:
    void DisposeLooseValue(DataSetInfo& dsInfo);
    XMP_Uns8* AppendDataSet(XMP_Uns8* dsPtr, const DataSetInfo& dsInfo);
    XMP_Uns8* NewLooseValue(const void* bytes, XMP_Uns32 length);

    // Keyed by record × 1000 + dataset; equal keys keep their order.
    std::multimap<XMP_Uns32, DataSetInfo> dataSets;
    bool changed = false;
    bool utf8Encoding = false;
    std::vector<XMP_Uns8> ownedContent;
    // Values outside the block, owned here by their addresses.
    std::map<const XMP_Uns8*, std::unique_ptr<XMP_Uns8[]>> looseValues;
};

class IPTC_Reader : public IPTC_Manager {
public:
    void SetDataSet_UTF8(XMP_Uns8 id, const void* utf8Ptr, XMP_Uns32 utf8Len, long which = -1) override;
    void DeleteDataSet(XMP_Uns8 id, long which = -1) override;
    bool IsChanged() override { return false; }
    void UpdateMemoryDataSets() override;
};

class IPTC_Writer : public IPTC_Manager {
public:
    void SetDataSet_UTF8(XMP_Uns8 id, const void* utf8Ptr, XMP_Uns32 utf8Len, long which = -1) override;
    void DeleteDataSet(XMP_Uns8 id, long which = -1) override;
    bool IsChanged() override { return changed; }
    void UpdateMemoryDataSets() override;

private:
    void ConvertToUTF8();
};
