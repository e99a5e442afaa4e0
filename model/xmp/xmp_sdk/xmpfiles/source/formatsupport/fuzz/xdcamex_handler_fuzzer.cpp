// The XDCAM EX handler on a BPAV card whose clip XML, catalogue, take XML, clip SMIL and sidecar come from the
// input.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/CardHandlerFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const auto parts = cardfuzz::Sections(std::string(reinterpret_cast<const char*>(data), size), 5);
    const std::string root = cardfuzz::FreshRoot();
    const std::string clip = root + "/BPAV/CLPR/438_0042_01/438_0042_01";
    cardfuzz::Write(clip + "M01.XML", parts[0]);
    cardfuzz::Write(root + "/BPAV/MEDIAPRO.XML", parts[1]);
    cardfuzz::Write(root + "/BPAV/TAKR/438_0042/438_0042M01.XML", parts[2]);
    cardfuzz::Write(root + "/BPAV/TAKR/438_0042/438_0042.SMI", parts[3]);
    cardfuzz::Write(clip + ".SMI", parts[3]);
    cardfuzz::Write(clip + ".MP4", "mp4");
    if (!parts[4].empty())
        cardfuzz::Write(clip + "M01.XMP", parts[4]);
    cardfuzz::OpenReadUpdate(root + "/438_0042_01");
    return 0;
}
