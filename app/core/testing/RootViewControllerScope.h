#pragma once

// For a test's lifetime: RootViewController::instance() makes a fresh root on first use, and the test's root is
// let go when the scope ends.
class RootViewControllerScope {
public:
    RootViewControllerScope();
    ~RootViewControllerScope();
    RootViewControllerScope(const RootViewControllerScope&) = delete;
    RootViewControllerScope& operator=(const RootViewControllerScope&) = delete;
};
