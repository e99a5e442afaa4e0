/*
 * Supplies the built-in constants for marker pigment mixing and copies chosen constants into a
 * ColorMixing. Nine tables of 26 floats are built together on first use, and lambda_set() hands
 * out pointers into them. basic() chains the setters to make one shared default from set 5. The
 * setters copy what they are given, so the caller's arrays need not outlive the call.
 */
#include "engine/operators/marker/ColorMixing.h"

#include <algorithm>

namespace renderer {

namespace {

using Table = std::array<float, ColorMixing::kLambdaSize>;

// The list supplies entries 0 to 17. Entries 18 to 25 are written afterwards, so values beyond the
// eighteenth would be overwritten, and a list longer than 26 would run past the array.
Table table(std::initializer_list<float> hues)
{
    Table t{};
    std::copy(hues.begin(), hues.end(), t.begin());
    for (int i = 18; i < 24; ++i) {
        t[i] = 0.5f;
    }
    t[24] = 8;
    t[25] = 1;
    return t;
}

const std::array<Table, ColorMixing::kLambdaSets>& tables()
{
    static const std::array<Table, ColorMixing::kLambdaSets> sets = [] {
        std::array<Table, ColorMixing::kLambdaSets> s;
        s[0] = table({1.0f, 0.1259f, 0.0189f, 0.6162f, 0.9085f, 0.1606f, 0.0189f, 0.7759f, 0.1307f, 0.0189f, 0.0182f,
                      0.6311f, 0.0912f, 0.0257f, 0.7318f, 0.9169f, 0.0877f, 0.6559f});
        s[1] = table({0.9359f, 0.3257f, 0.0069f, 0.3963f, 0.5322f, 0.356f, 0.0071f, 0.132f, 0.2022f, 0.0069f, 0.0356f,
                      0.1104f, 0.1934f, 0.0155f, 0.1259f, 1.0f, 0.0688f, 0.0525f});
        // Starts as a copy with three entries replaced, as set 8 does from set 7. Set 1 must be
        // complete before this line, and a later change to it carries over here.
        s[2] = s[1];
        s[2][9] = 0.0138f;
        s[2][10] = 0.0712f;
        s[2][11] = 0.2208f;
        s[3] = table({0.9091f, 1.0f, 0.5455f, 0.2727f, 0.4545f, 0.1818f, 0.1818f, 0.5455f, 0.0909f, 0.0727f, 0.0273f,
                      0.0182f, 0.1818f, 0.0636f, 0.0455f, 0.0636f, 0.0818f, 0.0909f});
        s[4] = table({0.6f, 1.0f, 0.44f, 0.1f, 0.16f, 0.08f, 0.08f, 0.24f, 0.04f, 0.032f, 0.012f, 0.008f, 0.08f, 0.028f,
                      0.02f, 0.028f, 0.036f, 0.04f});
        s[5] = table({0.6024f, 1.0f, 0.4458f, 0.1506f, 0.241f, 0.1205f, 0.1205f, 0.3614f, 0.0602f, 0.0964f, 0.0361f,
                      0.0241f, 0.4819f, 0.1687f, 0.1205f, 0.0843f, 0.1084f, 0.1205f});
        s[6] = table({0.5045f, 1.0f, 0.7748f, 0.036f, 0.1351f, 0.3964f, 0.9009f, 0.3514f, 0.7297f, 0.2523f, 0.027f,
                      0.0541f, 0.4685f, 0.2613f, 0.1982f, 0.1802f, 0.4324f, 0.1712f});
        s[7] = table({0.77f, 0.015f, 0.018f, 0.97f, 0.65f, 0.007f, 0.01f, 0.012f, 0.003f, 0.06f, 0.26f, 0.4f, 0.005f,
                      0.005f, 0.09f, 0.05f, 0.003f, 0.03f});
        s[8] = s[7];
        s[8][3] = 0.5f;
        s[8][4] = 0.88f;
        s[8][5] = 0.009f;
        return s;
    }();
    return sets;
}

} // namespace

const ColorMixing& ColorMixing::basic()
{
    static const ColorMixing mixing = [] {
        ColorMixing m;
        const float kappa[4] = {0.4f, 0.04f, 0.9f, 0};
        m.setMethod(1).setKappa(kappa).setLambda(lambda_set(5));
        return m;
    }();
    return mixing;
}

const float* ColorMixing::lambda_set(int index)
{
    // The pointer leads into static storage, so callers may keep it; 26 floats can be read from
    // it.
    return tables()[std::clamp(index, 0, kLambdaSets - 1)].data();
}

ColorMixing& ColorMixing::setKappa(const float* k)
{
    // Four floats are read without a check, so k must not be null or shorter.
    std::copy(k, k + 4, kappa.begin());
    return *this;
}

ColorMixing& ColorMixing::setLambda(const float* l)
{
    std::copy(l, l + kLambdaSize, lambda.begin());
    return *this;
}

} // namespace renderer
