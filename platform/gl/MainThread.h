#pragma once

namespace gles {

// The main thread is the one that started the program; a host that runs its main loop elsewhere
// records that thread once at start-up.
void recordMainThread();
bool isMainThread();

} // namespace gles
