#pragma once

#include <functional>

namespace ca {

// Items 0 to `count` - 1 (rows of a picture) worked on in bands of `perBand`, by a few helper threads of the
// global queue and by the caller, which takes bands itself until none is left and then waits only for those
// under way. Helpers are asked for only while the machine has cores to spare: on a busy one they would take
// turns with the caller, and it would wait for bands they hold while they are not running. Without helpers
// `work` is called once, for all the items. `work` is given a band's first item and the one past its last;
// bands must not depend on one another. Once this returns, a helper that starts late finds no band to take
// and calls nothing.
void inBands(int count, int perBand, const std::function<void(int first, int end)>& work);

} // namespace ca
