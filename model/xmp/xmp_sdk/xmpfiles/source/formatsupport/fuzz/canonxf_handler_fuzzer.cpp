// The Canon XF handler on a card whose clip information file, clip XML and sidecar come from the input.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/fuzz/CardHandlerFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const auto parts = cardfuzz::Sections(std::string(reinterpret_cast<const char*>(data), size), 3);
    const std::string root = cardfuzz::FreshRoot();
    const std::string clip = root + "/CONTENTS/CLIPS001/AA0001/AA0001";
    cardfuzz::Write(clip + ".CIF", parts[0]);
    cardfuzz::Write(clip + ".XML", parts[1]);
    cardfuzz::Write(clip + "01.MXF", "mxf");
    if (!parts[2].empty())
        cardfuzz::Write(clip + ".XMP", parts[2]);
    cardfuzz::OpenReadUpdate(root + "/AA0001");
    return 0;
}
