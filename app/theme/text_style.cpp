/*
 * Gives each TextStyle its size, weight, letter spacing, line height, tone and the name screens
 * use for the label property. Both come from one constant table whose rows follow the enum's
 * order.
 */
#include "theme/text_style.h"

#include <array>

namespace {
struct NamedMetrics {
    const char *name;
    TextStyleMetrics metrics;
};

// Short aliases keep each table row on one readable line.
constexpr int regular = fontWeightRegular;
constexpr int medium = fontWeightMedium;
constexpr int semibold = fontWeightSemibold;

// Indexed by TextStyle.
constexpr std::array<NamedMetrics, 14> table{{
    {"displayLarge", {24, semibold, -0.4, 1.2, TextTone::primary}},
    {"displayMedium", {22, semibold, -0.3, 1.2, TextTone::primary}},
    {"displaySmall", {20, semibold, -0.2, 1.25, TextTone::primary}},
    {"headlineMedium", {18, semibold, -0.1, 1.3, TextTone::primary}},
    {"headlineSmall", {16, semibold, -0.05, 1.35, TextTone::primary}},
    {"titleLarge", {15, semibold, 0, 1.4, TextTone::primary}},
    {"titleMedium", {14, semibold, 0, 1.4, TextTone::primary}},
    {"titleSmall", {13, medium, 0, 1.4, TextTone::primary}},
    {"bodyLarge", {13.5, regular, 0, 1.5, TextTone::primary}},
    {"bodyMedium", {13, regular, 0, 1.45, TextTone::primary}},
    {"bodySmall", {12.5, regular, 0, 1.4, TextTone::secondary}},
    {"labelLarge", {13, medium, 0, 1.4, TextTone::primary}},
    {"labelMedium", {12.5, medium, 0, 1.4, TextTone::secondary}},
    {"labelSmall", {11.5, medium, 0.1, 1.3, TextTone::muted}},
}};
} // namespace

const TextStyleMetrics &textStyleMetrics(TextStyle style)
{
    // The cast gives the enumerator's position, so the table's row order must match TextStyle; a
    // new style needs a row at the same place and a larger array size.
    return table[static_cast<std::size_t>(style)].metrics;
}

QString textStyleName(TextStyle style)
{
    // fromLatin1 suits the names because each one in the table is plain ASCII.
    return QString::fromLatin1(table[static_cast<std::size_t>(style)].name);
}
