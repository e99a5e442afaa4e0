#pragma once

namespace arithmetic {

// Computes the machine epsilon (2^-53) and the splitter (2^27 + 1) used by the exact products.
void initialize();
double epsilon();
double splitter();

// x = a*b rounded and y its exact rounding error: x + y == a*b exactly (Dekker's product).
void product_1_1(double a, double b, double& x, double& y);

} // namespace arithmetic

namespace rintersect {

// Computes the error bound of the fast path of sign_1_1_1_1 from the machine epsilon.
void initialize();
double error_bound();

// A value whose sign is the exact sign of a*b - c*d (0 when the difference is exactly zero).
double sign_1_1_1_1(double a, double b, double c, double d);

} // namespace rintersect
