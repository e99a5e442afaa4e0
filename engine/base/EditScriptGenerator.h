#pragma once

#include <vector>

namespace base {

// Receives a shortest edit script of insertions and deletions between two random-access sequences as
// runs, in order along both: kept runs of A (`both`), deleted runs of A (`onlya`), inserted runs of B
// (`onlyb`). Adjacent kept runs are merged; at each gap the deletions come before the insertions.
template <class IterA, class IterB> class EditScriptGenerator {
public:
    virtual ~EditScriptGenerator() = default;
    virtual void onlya(IterA first, IterA last) = 0;
    virtual void onlyb(IterB first, IterB last) = 0;
    virtual void both(IterA first, IterA last) = 0;

    // Runs the whole script of A[aFirst, aLast) against B[bFirst, bLast).
    void generate(IterA aFirst, IterA aLast, IterB bFirst, IterB bLast);

    // One matched run: A[a1, a2) equals B[b1, b2).
    void operator()(IterA a1, IterA a2, IterB b1, IterB b2)
    {
        if (!(a1 == cura_ && b1 == curb_)) {
            if (starta_ != cura_) {
                both(starta_, cura_);
            }
            if (cura_ < a1) {
                onlya(cura_, a1);
            }
            if (curb_ < b1) {
                onlyb(curb_, b1);
            }
            starta_ = a1;
        }
        cura_ = a2;
        curb_ = b2;
    }

    void finish()
    {
        if (starta_ != cura_) {
            both(starta_, cura_);
        }
        if (cura_ != enda_) {
            onlya(cura_, enda_);
        }
        if (curb_ != endb_) {
            onlyb(curb_, endb_);
        }
    }

protected:
    IterA starta_{}; // start of the pending common run
    IterA cura_{};   // end of the last common run in A
    IterA enda_{};
    IterB curb_{};
    IterB endb_{};
};

// The middle snake of A[0, n) and B[0, m) (Myers 1986, linear-space form): returns the length of a
// shortest edit script, and the snake from (x, y) to (u, v); n + m when no snake was found within dmax
// rounds. `forward` and `reverse` hold at least 2 * dmax + 1 entries; dmax >= 1.
template <class IterA, class IterB>
int difference_middle(IterA a, int n, IterB b, int m, int dmax, int* forward, int* reverse, int& x, int& y, int& u,
                      int& v)
{
    const int delta = n - m;
    const bool odd = (delta & 1) != 0;
    // Diagonal k is at index k + dmax; reverse positions count from the ends of both sequences.
    int* vf = forward + dmax;
    int* vr = reverse + dmax;
    vf[1] = 0;
    vr[1] = 0;
    for (int d = 0; d <= dmax; ++d) {
        for (int k = -d; k <= d; k += 2) {
            int px = (k == -d || (k != d && vf[k - 1] < vf[k + 1])) ? vf[k + 1] : vf[k - 1] + 1;
            int py = px - k;
            const int sx = px, sy = py;
            while (px < n && py < m && a[px] == b[py]) {
                ++px;
                ++py;
            }
            vf[k] = px;
            const int kr = delta - k;
            if (odd && kr >= -(d - 1) && kr <= d - 1 && px + vr[kr] >= n) {
                x = sx;
                y = sy;
                u = px;
                v = py;
                return 2 * d - 1;
            }
        }
        for (int k = -d; k <= d; k += 2) {
            int px = (k == -d || (k != d && vr[k - 1] < vr[k + 1])) ? vr[k + 1] : vr[k - 1] + 1;
            int py = px - k;
            const int sx = px, sy = py;
            while (px < n && py < m && a[n - 1 - px] == b[m - 1 - py]) {
                ++px;
                ++py;
            }
            vr[k] = px;
            const int kf = delta - k;
            if (!odd && kf >= -d && kf <= d && px + vf[kf] >= n) {
                x = n - px;
                y = m - py;
                u = n - sx;
                v = m - sy;
                return 2 * d;
            }
        }
    }
    return n + m;
}

// Reports the matched runs of A[a, aEnd) and B[b, bEnd) to `generator` in order. Called from outside with
// depth 0 and no work arrays.
template <class IterA, class IterB>
void recursive_difference(int depth, IterA a, IterA aEnd, IterB b, IterB bEnd, int* forward, int* reverse,
                          EditScriptGenerator<IterA, IterB>& generator)
{
    const IterA aStart = a;
    const IterB bStart = b;
    while (a != aEnd && b != bEnd && *a == *b) {
        ++a;
        ++b;
    }
    if (a != aStart) {
        generator(aStart, a, bStart, b);
    }

    const IterA aSuffixEnd = aEnd;
    const IterB bSuffixEnd = bEnd;
    while (a != aEnd && b != bEnd && *(aEnd - 1) == *(bEnd - 1)) {
        --aEnd;
        --bEnd;
    }

    if (a != aEnd && b != bEnd) {
        const int n = static_cast<int>(aEnd - a);
        const int m = static_cast<int>(bEnd - b);
        const int dmax = (n + m + 1) / 2;
        std::vector<int> forwardArray, reverseArray;
        if (depth == 0) {
            forwardArray.resize(2 * static_cast<std::size_t>(dmax) + 1);
            reverseArray.resize(2 * static_cast<std::size_t>(dmax) + 1);
            forward = forwardArray.data();
            reverse = reverseArray.data();
        }
        int x = 0, y = 0, u = 0, v = 0;
        if (difference_middle(a, n, b, m, dmax, forward, reverse, x, y, u, v) < n + m) {
            recursive_difference(depth + 1, a, a + x, b, b + y, forward, reverse, generator);
            if (x < u) {
                generator(a + x, a + u, b + y, b + v);
            }
            recursive_difference(depth + 1, a + u, aEnd, b + v, bEnd, forward, reverse, generator);
        }
    }

    if (aEnd != aSuffixEnd) {
        generator(aEnd, aSuffixEnd, bEnd, bSuffixEnd);
    }
}

template <class IterA, class IterB>
void EditScriptGenerator<IterA, IterB>::generate(IterA aFirst, IterA aLast, IterB bFirst, IterB bLast)
{
    starta_ = aFirst;
    cura_ = aFirst;
    enda_ = aLast;
    curb_ = bFirst;
    endb_ = bLast;
    recursive_difference(0, aFirst, aLast, bFirst, bLast, nullptr, nullptr, *this);
    finish();
}

} // namespace base
