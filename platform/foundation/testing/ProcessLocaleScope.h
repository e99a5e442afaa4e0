#pragma once

#include <string>

namespace ns::testing {

// For a test's lifetime: the C library's locale of the process (LC_ALL) is `name` ("de_DE.UTF-8"), the one
// `setlocale` writes numbers with; the previous one comes back after. A locale the system has not installed is
// compiled by localedef from the system's locale sources into a folder of the scope's own, so nothing is
// installed system-wide. Other threads should not be reading the locale while the scope starts or ends.
class ProcessLocaleScope {
public:
    explicit ProcessLocaleScope(const std::string& name);
    ~ProcessLocaleScope();
    ProcessLocaleScope(const ProcessLocaleScope&) = delete;
    ProcessLocaleScope& operator=(const ProcessLocaleScope&) = delete;

    // Whether the locale took; why not, when it did not.
    [[nodiscard]] bool active() const { return active_; }
    [[nodiscard]] const std::string& failure() const { return failure_; }
    // The locale's decimal mark as the C library reads it now.
    [[nodiscard]] static std::string decimalPoint();

private:
    std::string previous_;
    std::string folder_;
    bool active_ = false;
    std::string failure_;
};

} // namespace ns::testing
