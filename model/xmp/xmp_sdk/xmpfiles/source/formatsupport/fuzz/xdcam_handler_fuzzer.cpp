// The XDCAM handler on a FAM disc whose clip XML, catalogue, clip SMIL, edit list and sidecar come from the input.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/CardHandlerFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const auto parts = cardfuzz::Sections(std::string(reinterpret_cast<const char*>(data), size), 5);
    const std::string root = cardfuzz::FreshRoot();
    cardfuzz::Write(root + "/INDEX.XML", "<IndexFile/>");
    cardfuzz::Write(root + "/DISCMETA.XML", "<DiscMeta/>");
    cardfuzz::Write(root + "/Clip/C0001M01.XML", parts[0]);
    cardfuzz::Write(root + "/MEDIAPRO.XML", parts[1]);
    cardfuzz::Write(root + "/Clip/C0001C01.SMI", parts[2]);
    cardfuzz::Write(root + "/Edit/E0001E01.SMI", parts[3]);
    cardfuzz::Write(root + "/General/Sony/Planning/P0001.XML", parts[3]);
    if (!parts[4].empty())
        cardfuzz::Write(root + "/Clip/C0001M01.XMP", parts[4]);
    cardfuzz::OpenReadUpdate(root + "/Clip/C0001M01.XML");
    return 0;
}
