/*
 * Stores a polynomial as Bernstein coefficients and offers sums, products, derivatives and
 * evaluation. Coefficients are read through one pointer, which starts at the array inside the
 * object; isInline() tells whether it still points there.
 */
#pragma once

namespace geom::bernstein {

// A polynomial in Bernstein form: degree n held as n + 1 coefficients, up to ten inside the object.
template <class T> class Polynomial {
public:
    struct Storage {
        static constexpr int inlineCapacity = 10;
        int count = 0;
        int capacity = inlineCapacity;
        // Points into the object itself by default, so a memberwise copy would aim at the source's
        // array; hence the copy operations declared below.
        T* data = local;
        T local[inlineCapacity];
    };

    Polynomial() = default;
    Polynomial(int n, const T* source, int stride) { assign(n, source, stride); }
    Polynomial(const Polynomial& o);
    Polynomial& operator=(const Polynomial& o);
    ~Polynomial();

    void assign(int n, const T* source, int stride);

    int count() const { return s_.count; }
    // Gives -1 for an empty polynomial.
    int degree() const { return s_.count - 1; }
    bool empty() const { return s_.count == 0; }
    bool isInline() const { return s_.data == s_.local; }
    T operator[](int i) const { return s_.data[i]; }
    T& operator[](int i) { return s_.data[i]; }

    static void add(const Polynomial& p, const Polynomial& q, Polynomial& out);
    static void multiply(const Polynomial& p, const Polynomial& q, Polynomial& out);
    void derivative();

    void eval(T t, T& value, T& slope) const;
    T eval(T t) const;

private:
    void resize(int count);

    Storage s_;
};

extern template class Polynomial<float>;

} // namespace geom::bernstein
