#pragma once

#include <string>

namespace ui {

// The platform's category names.
extern const char* const AudioSessionCategorySoloAmbient;
extern const char* const AudioSessionCategoryPlayback;

// The process's audio session as far as the desktop has one: the category a screen asks for is kept and read
// back; nothing is routed, mixed or interrupted. Main thread.
class AudioSession {
public:
    static AudioSession& sharedInstance();
    // Solo ambient until a screen says otherwise.
    const std::string& category() const { return category_; }
    void setCategory(std::string category) { category_ = std::move(category); }

private:
    AudioSession() = default;
    std::string category_ = AudioSessionCategorySoloAmbient;
};

} // namespace ui
