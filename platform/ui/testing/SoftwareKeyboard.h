#pragma once

namespace ui::testing {

// For its lifetime the keyboard is an on-screen one of that height, so its notices carry a real frame.
class SoftwareKeyboard {
public:
    explicit SoftwareKeyboard(double height);
    ~SoftwareKeyboard();
    SoftwareKeyboard(const SoftwareKeyboard&) = delete;
    SoftwareKeyboard& operator=(const SoftwareKeyboard&) = delete;

private:
    double previous_;
};

} // namespace ui::testing
