// The arithmetic rule of the series-1 reals: each operation is evaluated with a
// 64-bit significand (the 80-bit extended format) and its result is then rounded
// to double, to nearest with ties to even. Every real computation of the
// series-1 layer and programs goes through these functions, so the printed
// digits depend neither on the compiler nor on the machine.
//
// The operations are exact for every pair of doubles: results that become
// subnormal or overflow in double, signed zeros, infinities and NaN come out as
// the x87 unit of x86 processors gives them. A NaN operand keeps its sign and
// payload (a signalling one is made quiet); of two NaN operands the one with the
// greater payload wins, the positive one on equal payloads; an invalid
// operation (infinity minus infinity, 0 times infinity, 0/0, infinity over
// infinity) gives the negative quiet NaN with no payload.
#pragma once

namespace extended {

double add(double a, double b);
double subtract(double a, double b);
double multiply(double a, double b);
double divide(double a, double b);

// sum + digit * weight with a single rounding of the sum: the product, exact
// with a 64-bit significand for a digit and a double, is not rounded to double
// before it is added.
double addProduct(double sum, double digit, double weight);

// a / b evaluated with a 64-bit significand, then rounded to single precision
// (to nearest, ties to even; beyond the single range it becomes an infinity).
float divideToSingle(double a, double b);

// x rounded to single precision, to nearest with ties to even: from FLT_MAX
// plus half its last unit on, an infinity; subnormal results rounded at their
// own precision.
float toSingle(double x);

}  // namespace extended
