#pragma once

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

namespace Common {
class HandlerRegistry;
}

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ID3_Support.hpp"

// Prepares the handlers' globals and registers the linked-in rows, folder rows first, in the table's order.
XMPFiles_LinkedIn RegisterLinkedInHandlers(Common::HandlerRegistry& registry);
