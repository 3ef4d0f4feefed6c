#pragma once
// The type scale shared by every screen. Sizes and letter spacing are logical
// pixels at a UI scale of 1; the theme turns them into fonts for the current scale.
#include <QString>

enum class TextStyle {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

enum class TextTone { primary, secondary, muted };

struct TextStyleMetrics {
    double size;
    int weight; // CSS scale: 400 regular, 500 medium, 600 semibold
    double letterSpacing;
    double lineHeight; // multiple of the size
    TextTone tone;
};

inline constexpr int fontWeightRegular = 400;
inline constexpr int fontWeightMedium = 500;
inline constexpr int fontWeightSemibold = 600;

const TextStyleMetrics &textStyleMetrics(TextStyle style);

// The name screens put into the "textStyle" property of a QLabel so that the
// application style gives it this style ("titleLarge", "bodySmall", …).
QString textStyleName(TextStyle style);

inline constexpr TextStyle allTextStyles[] = {
    TextStyle::displayLarge, TextStyle::displayMedium, TextStyle::displaySmall, TextStyle::headlineMedium,
    TextStyle::headlineSmall, TextStyle::titleLarge, TextStyle::titleMedium, TextStyle::titleSmall,
    TextStyle::bodyLarge, TextStyle::bodyMedium, TextStyle::bodySmall, TextStyle::labelLarge,
    TextStyle::labelMedium, TextStyle::labelSmall,
};
