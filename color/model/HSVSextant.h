#pragma once

// The RGB of an HSV colour from its sextant i and the three helper values, in either precision; false for a
// sextant outside 0 to 5, where each caller has its own answer.
template <class T> bool hsvSextantToRGB(int i, T v, T p, T q, T t, T& r, T& g, T& b)
{
    switch (i) {
    case 0:
        r = v, g = t, b = p;
        return true;
    case 1:
        r = q, g = v, b = p;
        return true;
    case 2:
        r = p, g = v, b = t;
        return true;
    case 3:
        r = p, g = q, b = v;
        return true;
    case 4:
        r = t, g = p, b = v;
        return true;
    case 5:
        r = v, g = p, b = q;
        return true;
    default:
        return false;
    }
}
