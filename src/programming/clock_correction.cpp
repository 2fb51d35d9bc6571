#include "programming/clock_correction.h"
#include "programming/whole_number.h"
#include <algorithm>
#include <cfenv>
#include <cmath>

std::optional<int> acceptedMeasuredFigure(const QString& EditCorrect)
{
    const auto n = parseWholeNumber(EditCorrect);
    if (!n || *n >= MeasuredFigureLimit)
        return std::nullopt;
    return *n;
}

int correctionFromFigure(int n)
{
    // x and y are each rounded to double and only z is carried in extended precision:
    // results next to a rounding border depend on that order. volatile keeps a compiler
    // from holding x and y in wider registers on targets that would.
    const volatile double x = static_cast<double>(n) / 10000000000.0 + 0.001953;
    const volatile double y = 1.0 / x;
    const long double z = static_cast<long double>(y) * 1000000.0L / 512.0L - 1000000.0L;
    // Figures near -19530000 make x 0 or nearly so and z infinite or huge; any z this
    // far out gives a correction that SpinClock limits anyway.
    const long double bounded = std::isnan(z) ? 0.0L : std::clamp(z, -1.0e9L, 1.0e9L);
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long r = std::lrintl(bounded);  // ties to the even integer
    std::fesetround(previous);
    return static_cast<int>(-r / 2);
}

int limitCorrection(int correction)
{
    return std::clamp(correction, CorrectionMin, CorrectionMax);
}
