#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/LinkedInHandlers.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/HandlerRegistry.h"

bool ID3_Support::InitializeGlobals()
{
    return true;
}

XMPFiles_LinkedIn RegisterLinkedInHandlers(Common::HandlerRegistry& /*registry*/)
{
    if (!ID3_Support::InitializeGlobals())
        return XMPFiles_LinkedIn::GlobalsFailed;
    // Each format handler adds its registration here, in the table's order: folder rows, then normal rows,
    // then owning rows. A refused registration answers RowRefused.
    return XMPFiles_LinkedIn::Ready;
}
