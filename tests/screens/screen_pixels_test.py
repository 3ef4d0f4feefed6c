"""The contrast measure on glyph-like pixel counts: it must fail the colours
that failed users (the old Note On green on white), pass a thin face's lone
digit drawn in a sound colour, and not be swayed by one stray dark pixel."""
import collections
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screen_pixels  # noqa: E402

WHITE = (255, 255, 255)


class Counted:
    """Stands in for a Picture: the colours a rectangle holds, as counted."""

    def __init__(self, counts):
        self.counts = collections.Counter(counts)

    def colours(self, rect):
        return self.counts


class TextContrastTest(unittest.TestCase):
    def measure(self, counts):
        found, text, background = screen_pixels.text_contrast(Counted(counts), (0, 0, 1, 1))
        return round(found, 2), text, background

    def test_the_old_note_on_green_fails(self):
        found, text, background = self.measure({WHITE: 400, (0x2F, 0xB3, 0x6B): 40, (0x90, 0xD8, 0xB0): 30})
        self.assertEqual((found, text, background), (2.7, (0x2F, 0xB3, 0x6B), WHITE))
        self.assertLess(found, 4.5)

    def test_a_thin_digit_counts_its_strongest_pixels(self):
        # One exact pixel per stem, each a shade of its own, then the antialiasing.
        stems = {(0x4A, 0x46, 0xC4): 1, (0x4C, 0x48, 0xC5): 1, (0x4E, 0x4A, 0xC6): 1, (0x83, 0x81, 0xD5): 12}
        found, text, _ = self.measure({WHITE: 300, **stems})
        self.assertEqual(text, (0x4E, 0x4A, 0xC6))
        self.assertGreaterEqual(found, 4.5)

    def test_one_stray_pixel_does_not_speak_for_the_text(self):
        found, text, _ = self.measure({WHITE: 300, (0, 0, 0): 1, (0x83, 0x81, 0xD5): 20})
        self.assertEqual(text, (0x83, 0x81, 0xD5))
        self.assertLess(found, 4.5)

    def test_an_empty_rectangle_has_no_text(self):
        self.assertEqual(self.measure({WHITE: 50}), (1.0, WHITE, WHITE))


if __name__ == "__main__":
    unittest.main()
