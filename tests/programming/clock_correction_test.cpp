#include "programming/clock_correction.h"
#include <gtest/gtest.h>

TEST(ClockCorrection, AcceptedFigures)
{
    struct Case { const char* text; std::optional<int> figure; };
    const Case cases[] = {
        {"1874", 1874}, {"1875", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
        {"-20", -20}, {" 1250 ", 1250}, {"+7", 7}, {"12,5", std::nullopt}, {"1 000", std::nullopt},
        {"-2147483648", -2147483647 - 1}, {"-2147483649", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptedMeasuredFigure(c.text), c.figure) << c.text;
}

TEST(ClockCorrection, Formula)
{
    struct Case { int n; int correction; int shown; };
    const Case cases[] = {
        {1250, 0, 0},       // x is exactly 1/512
        {1000, -6, -6},     // z about 12.80
        {500, -19, -19},    // z about 38.40
        {1874, 16, 16},     // z about -31.95, r = -32
        {0, -32, -31},      // z about 64.004, r = 64: SpinClock limits it
        {1249, 0, 0},
        {1251, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(correctionFromFigure(c.n), c.correction) << c.n;
        EXPECT_EQ(limitCorrection(correctionFromFigure(c.n)), c.shown) << c.n;
    }
}

// Figures that make x zero or negative give an infinite or huge z: the result stays a
// defined number that the spin edit limits.
TEST(ClockCorrection, FiguresThatMakeXVanish)
{
    struct Case { int n; int shown; };
    const Case cases[] = {{-19530000, -31}, {-19529999, -31}, {-19530001, 31}, {-2147483647 - 1, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(limitCorrection(correctionFromFigure(c.n)), c.shown) << c.n;
}
