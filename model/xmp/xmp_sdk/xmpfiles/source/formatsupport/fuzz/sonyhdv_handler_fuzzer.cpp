// The Sony HDV handler on a VIDEO/HVR folder whose index file and sidecar come from the input; the first byte
// of the input picks the index's name: the clip's own, its prefix's or a lower-case one.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/CardHandlerFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kIndexNames[] = {"HDV_001_2007-03-04_102030.IDX", "HDV_001_.IDX", "hdv_001_.idx"};
    const char* indexName = kIndexNames[data[0] % 3];
    const auto parts = cardfuzz::Sections(std::string(reinterpret_cast<const char*>(data + 1), size - 1), 2);
    const std::string root = cardfuzz::FreshRoot();
    const std::string folder = root + "/VIDEO/HVR/";
    cardfuzz::Write(folder + indexName, parts[0]);
    cardfuzz::Write(folder + "HDV_001_2007-03-04_102030.M2T", "m2t");
    if (!parts[1].empty())
        cardfuzz::Write(folder + "HDV_001_2007-03-04_102030.XMP", parts[1]);
    cardfuzz::OpenReadUpdate(root + "/HDV_001_2007-03-04_102030");
    return 0;
}
