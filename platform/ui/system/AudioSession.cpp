/*
 * Gives the category names their strings and makes the process's one session when first asked for.
 */
#include "platform/ui/system/AudioSession.h"

namespace ui {

const char* const AudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
const char* const AudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";

AudioSession& AudioSession::sharedInstance()
{
    static AudioSession session;
    return session;
}

} // namespace ui
