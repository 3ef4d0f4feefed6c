"""Reads the program's screenshots and measures contrast from their pixels.

Qt writes 8-bit RGB or RGBA PNGs without interlacing; that is all this reader
takes, so the checks need nothing beyond Debian's python3.
"""
import collections
import struct
import zlib


def _unfilter(data, width, height, channels, last_row):
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    position = 0
    for _ in range(min(height, last_row + 1)):
        kind = data[position]
        row = bytearray(data[position + 1:position + 1 + stride])
        position += 1 + stride
        if kind == 1:
            for i in range(channels, stride):
                row[i] = (row[i] + row[i - channels]) & 0xFF
        elif kind == 2:
            row = bytearray((a + b) & 0xFF for a, b in zip(row, previous))
        elif kind == 3:
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                row[i] = (row[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = row[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else b if pb <= pc else c
                row[i] = (row[i] + predictor) & 0xFF
        elif kind != 0:
            raise ValueError(f"unknown PNG filter {kind}")
        rows.append(bytes(row))
        previous = row
    return rows


class Picture:
    """The pixels of one PNG as (r, g, b) tuples; alpha is dropped (screens are opaque)."""

    def __init__(self, path, last_row=None):
        with open(path, "rb") as f:
            blob = f.read()
        if blob[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError(f"{path} is no PNG")
        position, chunks, header = 8, [], None
        while position < len(blob):
            length, kind = struct.unpack(">I4s", blob[position:position + 8])
            body = blob[position + 8:position + 8 + length]
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                chunks.append(body)
            position += 12 + length
        width, height, depth, colour, _, _, interlace = header
        if depth != 8 or colour not in (2, 6) or interlace:
            raise ValueError(f"{path}: only 8-bit RGB(A) without interlacing is read")
        self.channels = 3 if colour == 2 else 4
        self.width, self.height = width, height
        last = height - 1 if last_row is None else min(height - 1, last_row)
        self.rows = _unfilter(zlib.decompress(b"".join(chunks)), width, height, self.channels, last)

    def pixel(self, x, y):
        row, i = self.rows[y], x * self.channels
        return row[i], row[i + 1], row[i + 2]

    def colours(self, rect):
        """How often each colour occurs inside rect = (x, y, w, h), clipped to the picture."""
        x, y, w, h = rect
        counts = collections.Counter()
        for row in range(max(0, y), min(len(self.rows), y + h)):
            for column in range(max(0, x), min(self.width, x + w)):
                counts[self.pixel(column, row)] += 1
        return counts

    def ring(self, rect, thickness=2):
        """How often each colour occurs in a band of `thickness` pixels just outside rect."""
        x, y, w, h = rect
        counts = collections.Counter()
        for band in ((x - thickness, y - thickness, w + 2 * thickness, thickness),
                     (x - thickness, y + h, w + 2 * thickness, thickness),
                     (x - thickness, y, thickness, h), (x + w, y, thickness, h)):
            counts.update(self.colours(band))
        return counts


def luminance(colour):
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = colour
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def ratio(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def text_contrast(picture, rect):
    """Text against what it sits on: the background is the rectangle's most
    common colour, the text the colour of its few strongest pixels (a glyph's
    stems, not one stray antialiasing pixel)."""
    counts = picture.colours(rect)
    if not counts:
        return None
    background = counts.most_common(1)[0][0]
    # Exact text-colour pixels are few beside the antialiased edges of a short
    # word, and a thin face's lone digit may hit its colour exactly in no more
    # than one pixel per stem: the third strongest pixel speaks for the text.
    least = 3
    others = sorted((colour for colour in counts if colour != background),
                    key=lambda colour: ratio(colour, background), reverse=True)
    seen = 0
    for colour in others:
        seen += counts[colour]
        if seen >= least:
            return ratio(colour, background), colour, background
    return 1.0, background, background


def control_contrast(picture, rect):
    """A control against the surface around it: the surface is the most common
    colour just outside the rectangle, the control the strongest colour inside
    that covers at least 2 % of it (its outline, track or thumb)."""
    outside = picture.ring(rect)
    inside = picture.colours(rect)
    if not outside or not inside:
        return None
    surface = outside.most_common(1)[0][0]
    least = max(3, sum(inside.values()) // 50)
    candidates = [colour for colour, count in inside.items() if count >= least]
    if not candidates:
        return 1.0, surface, surface
    part = max(candidates, key=lambda colour: ratio(colour, surface))
    return ratio(part, surface), part, surface
