#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"

#include <optional>

class VoruzaPSDComposite;

// Writes a composite's current layers as a layered PSD file (version 1, 8-bit RGB, raw channels): one pixel
// layer per layer of the composite with its name, opacity and visibility, bottom first as the composite keeps
// them, and the merged picture (the visible layers over white). Nil and `error` when a layer's pixels cannot be
// read or the document is beyond what a version 1 file holds (30,000 pixels a side).
class VoruzaPSDFileWriter {
public:
    static std::optional<ns::Data> dataFromComposite(VoruzaPSDComposite& composite, ns::ErrorPtr* error);
};
