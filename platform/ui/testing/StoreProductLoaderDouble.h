#pragma once

#include "platform/ui/system/StoreProductViewController.h"

#include <cstdint>
#include <vector>

namespace ui::testing {

// Installed for its lifetime in place of the desktop's store: records each card's load and keeps its completion
// until the test answers it.
class StoreProductLoaderDouble : public StoreProductLoader {
public:
    struct Load {
        std::int64_t itemIdentifier = 0;
        Completion completion;
    };
    static std::shared_ptr<StoreProductLoaderDouble> install()
    {
        auto loader = std::make_shared<StoreProductLoaderDouble>();
        StoreProductViewController::setStoreProductLoader(loader);
        return loader;
    }
    ~StoreProductLoaderDouble() override = default;
    static void uninstall() { StoreProductViewController::setStoreProductLoader(nullptr); }

    void loadProduct(StoreProductViewController&, std::int64_t itemIdentifier, Completion completion) override
    {
        loads.push_back({itemIdentifier, std::move(completion)});
    }
    // Ends the oldest load still waiting.
    void answer(bool loaded)
    {
        for (auto& load : loads)
            if (load.completion) {
                auto completion = std::move(load.completion);
                load.completion = nullptr;
                completion(loaded, nullptr);
                return;
            }
    }
    std::vector<Load> loads;
};

} // namespace ui::testing
