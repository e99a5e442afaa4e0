#pragma once

namespace ns {

// Whether the program was asked to end (SIGTERM or SIGINT, taken by the application's waiter). A wait that
// only guards against a peer that never answers gives up once it is set, so the request is heard while the
// main thread is held. Any thread; once set it stays set.
void noteTerminationRequested();
[[nodiscard]] bool terminationRequested();

} // namespace ns
