#pragma once

#include <string>

namespace device_testing {

// The application's folders, and so its user defaults, in a fresh temporary folder for the scope's
// lifetime; `reopen` drops the shared defaults object so the next run of the kit reads the file afresh.
class TemporaryDefaults {
public:
    TemporaryDefaults();
    ~TemporaryDefaults();
    TemporaryDefaults(const TemporaryDefaults&) = delete;
    TemporaryDefaults& operator=(const TemporaryDefaults&) = delete;

    const std::string& root() const { return root_; }
    // The property-list file the defaults are written to.
    std::string path() const;
    static void reopen();

private:
    std::string root_;
};

} // namespace device_testing
