#pragma once

#include "imagepanel/sources/MYRImageAction.h"

// Places the first picture of the general pasteboard, named "pasteboardImage".
class MYRPasteFromLocalClipboardAction : public MYRImageAction {
public:
    static std::shared_ptr<MYRPasteFromLocalClipboardAction> create()
    {
        return std::make_shared<MYRPasteFromLocalClipboardAction>();
    }
    // While the pasteboard holds an item of an image type.
    bool shouldShowAction() override;
    // Bytes that are no picture add nothing; the pick ends either way.
    void runAction() override;
};
