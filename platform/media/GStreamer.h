#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <optional>

// GStreamer's own declarations, so that this header pulls in none of its headers.
typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

namespace media {

// Starts GStreamer once for the process, from any thread; false where it cannot start (logged once).
[[nodiscard]] bool startGStreamer();

// Drops an element's reference with its owner.
struct ElementUnref {
    void operator()(GstElement* element) const;
};
using ElementPtr = std::unique_ptr<GstElement, ElementUnref>;

// The picture of a sample in BGRA (as the appsinks here ask for it), copied out of the stream's buffer; none when
// the sample is not such a picture or its sizes disagree with its bytes.
std::optional<cg::Image> pictureOfSample(GstSample* sample);

// The caps every appsink here asks for: what the compositor draws without a conversion.
extern const char* const kFrameCaps;

} // namespace media
