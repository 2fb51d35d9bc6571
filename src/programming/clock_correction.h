#pragma once
// Recalculation of the daily clock correction from a measured figure (EditCorrect).
#include <QString>
#include <optional>

inline constexpr int CorrectionMin = -31;
inline constexpr int CorrectionMax = 31;
// Figures from this one up are refused.
inline constexpr int MeasuredFigureLimit = 1875;

// The figure in EditCorrect when it can be recalculated (a whole number below 1875,
// negative ones included); nothing otherwise. F9 is enabled exactly when there is one.
std::optional<int> acceptedMeasuredFigure(const QString& EditCorrect);

// The correction for figure n before SpinClock limits it: 1250 gives 0, larger
// figures positive corrections, smaller ones negative.
int correctionFromFigure(int n);

// The value SpinClock shows: the correction limited to -31..31.
int limitCorrection(int correction);
