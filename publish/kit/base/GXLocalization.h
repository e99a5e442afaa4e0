#pragma once

#include <memory>
#include <string>

namespace ns {
class Bundle;
}

// The kit's resource bundle: "VoruzaCirraneKitFolivoResources.bundle" in the main bundle, looked for once and
// kept for the process; none when the main bundle has no such folder. Kit code asks here, never the facade.
class GXKitBundle {
public:
    static std::shared_ptr<ns::Bundle> bundle();
    // Whether the host is the portfolio network's own application; only such a host sets it (the drawing
    // program never does). Main thread.
    static bool isFolivoApp();
    static void setIsFolivoApp(bool folivo);
};

// The host's text for `key` from the main bundle's default table, the key itself when the table lacks it. The
// comment (the English wording) plays no part at run time.
[[nodiscard]] std::string GXLocalizedString(const std::string& key, const std::string& comment);
// The text for `key` from `bundle`'s default table, the key itself when the table lacks it or there is no bundle.
[[nodiscard]] std::string GXLocalizedStringFromBundle(const std::string& key, const std::string& comment,
                                                      const std::shared_ptr<ns::Bundle>& bundle);
