#include "features/keyboard/piano_layout.h"

#include <gtest/gtest.h>

namespace {
// A box 700 wide (white slot 50) and 206 high (keys 200, black keys down to 124).
const QSizeF box(700, 206);

struct HitCase {
    double x, y;
    int shift;
    std::optional<int> note;
};

const HitCase hitCases[] = {
    {10, 150, 0, 60},          // C4, low
    {10, 5, 0, 60},            // C4, high: left of C#4
    {22.9, 50, 0, 60},         // just left of C#4 (23 … 52)
    {23, 50, 0, 61},           // C#4's left edge
    {52, 50, 0, 61},           // C#4's right edge
    {52.1, 50, 0, 62},         // D4 beside it
    {37.5, 124, 0, 61},        // C#4's lower end
    {37.5, 124.1, 0, 60},      // just below it: the white key of that column
    {37.5, 205, 0, 60},        // white keys at any height …
    {37.5, 500, 0, 60},        // … also below the box
    {37.5, -30, 0, 61},        // black keys at any height above their lower end
    {-0.1, 150, 0, std::nullopt},
    {700, 150, 0, std::nullopt}, // the first pixel right of the box
    {699.9, 150, 0, 83},       // B5
    {640, 50, 0, 82},          // A#5: 12.75/14 of the width
    {10, 150, 12, 72},         // the shift moves every key
    {37.5, 50, -36, 25},
};

class PianoHitTest : public testing::TestWithParam<HitCase> {};
} // namespace

TEST_P(PianoHitTest, FindsTheKeyUnderAPoint)
{
    const HitCase &c = GetParam();
    EXPECT_EQ(piano::keyAt(QPointF(c.x, c.y), box, c.shift), c.note) << c.x << "," << c.y << " shift " << c.shift;
}

INSTANTIATE_TEST_SUITE_P(Points, PianoHitTest, testing::ValuesIn(hitCases));

TEST(PianoLayout, KeysBoxAndNames)
{
    EXPECT_EQ(piano::whiteOrder(0), QList<int>({60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83}));
    EXPECT_EQ(piano::whiteOrder(12).first(), 72);
    const QList<piano::BlackKey> blacks = piano::blackLayout(0);
    const int blackNotes[] = {61, 63, 66, 68, 70, 73, 75, 78, 80, 82};
    const double positions[] = {0.75, 1.75, 3.75, 4.75, 5.75, 7.75, 8.75, 10.75, 11.75, 12.75};
    ASSERT_EQ(blacks.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(blacks[i].note, blackNotes[i]);
        EXPECT_DOUBLE_EQ(blacks[i].position, positions[i] / 14);
    }

    const std::pair<QSizeF, QSizeF> boxes[] = {
        {QSizeF(720, 212), QSizeF(700, 212)}, // keys 206 high
        {QSizeF(720, 150), QSizeF(700, 150)}, // keys 144 high
        {QSizeF(720, 50), QSizeF(700, 50)},   // under 100, the keys give way rather than overflow
        {QSizeF(720, 1000), QSizeF(700, 406)}, // keys at most 400
    };
    for (const auto &[available, expected] : boxes)
        EXPECT_EQ(piano::boxSize(available), expected);

    const QList<piano::KeyRect> rects = piano::keyRects(box, 0);
    ASSERT_EQ(rects.size(), 24);
    EXPECT_EQ(rects[1].rect, QRectF(50, 4, 49, 200)); // white key 1: D4
    EXPECT_EQ(rects[14].note, 61);
    EXPECT_DOUBLE_EQ(rects[14].rect.left(), 23);
    EXPECT_DOUBLE_EQ(rects[14].rect.width(), 29);
    EXPECT_DOUBLE_EQ(rects[14].rect.height(), 124);

    EXPECT_EQ(piano::keyName(60), "C4");
    EXPECT_EQ(piano::keyName(61), "C#4");
    EXPECT_EQ(piano::keyName(24), "C1");
}
