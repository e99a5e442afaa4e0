/*
 * Parses the smoothing setting text into filter parameters.
 */
#include "engine/operators/stroke/MediaStrokeInterpreter.h"

#include <locale>
#include <sstream>
#include <string>

namespace operators {

bool MediaStrokeInterpreter::FilterParams::assign(const char* text, float scale)
{
    std::istringstream in(text ? text : "");
    // Keeps the decimal point a dot whatever the global locale.
    in.imbue(std::locale::classic());
    std::string word;
    if (!(in >> word) || word != "dyna")
        return false;
    speedScale = scale;
    float m1, m2;
    if (!(in >> m1 >> m2))
        return false;
    mass[0] = mass[1] = m1;
    mass[2] = mass[3] = m2;
    // All three or none: a partial group resets them, and the failed stream then makes the
    // exponent 0 too.
    if (!(in >> massBoost >> boostSpeedRatio >> speedSmoothing)) {
        massBoost = -1;
        boostSpeedRatio = 0;
        speedSmoothing = 0;
    }
    if (!(in >> frequencyExponent))
        frequencyExponent = 0;
    return true;
}

} // namespace operators
