#pragma once

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

namespace Common {
class HandlerRegistry;
}

namespace ID3_Support {
// Prepares the ID3 tables of the MP3 handler; there is nothing to prepare until that handler is linked in.
bool InitializeGlobals();
} // namespace ID3_Support

// Prepares the handlers' globals and registers the linked-in rows, folder rows first, in the table's order.
XMPFiles_LinkedIn RegisterLinkedInHandlers(Common::HandlerRegistry& registry);
