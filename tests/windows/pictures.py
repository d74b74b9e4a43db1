"""Pictures of the Windows program's suite: RGB images read from binary PPM
(screenshots, the Linux program's renderings) and written as PNG, compared
row by row, and a difference picture of two of them.
"""

import struct
import zlib


class PictureError(Exception):
    """Data that is not a picture this module reads."""


class Image:
    """RGB pixels, rows top-down, 3 bytes a pixel."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = bytes(rgb)

    @staticmethod
    def from_ppm(data):
        tokens = []
        position = 0
        while len(tokens) < 4:
            while data[position:position + 1].isspace():
                position += 1
            if data[position:position + 1] == b"#":
                position = data.index(b"\n", position) + 1
                continue
            start = position
            while not data[position:position + 1].isspace():
                position += 1
            tokens.append(data[start:position])
        if tokens[0] != b"P6" or tokens[3] != b"255":
            raise PictureError("not an 8-bit binary PPM picture")
        width, height = int(tokens[1]), int(tokens[2])
        rgb = data[position + 1:position + 1 + width * height * 3]
        if len(rgb) != width * height * 3:
            raise PictureError("PPM picture shorter than its size")
        return Image(width, height, rgb)

    @staticmethod
    def load_ppm(path):
        with open(path, "rb") as file:
            return Image.from_ppm(file.read())

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def rows(self, top, bottom):
        """The bytes of rows top to bottom - 1."""
        return self.rgb[3 * top * self.width:3 * bottom * self.width]

    def save_png(self, path):
        stride = 3 * self.width
        raw = b"".join(b"\0" + self.rgb[y * stride:(y + 1) * stride]
                       for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        # 8 bits a sample, colour type 2 (RGB), no interlace.
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0,
                             0)
        with open(path, "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                       + chunk(b"IDAT", zlib.compress(raw, 6))
                       + chunk(b"IEND", b""))


def compare_rows(actual, wanted, top):
    """Compares rows `top` to the bottom of two pictures of one size.
    Returns None when they are equal, else a text naming the number of
    differing pixels, their bounding box and the first one."""
    if (actual.width, actual.height) != (wanted.width, wanted.height):
        return (f"size {actual.width}x{actual.height}, wanted "
                f"{wanted.width}x{wanted.height}")
    if actual.rows(top, actual.height) == wanted.rows(top, wanted.height):
        return None
    count = 0
    first = None
    left, right, upper, lower = actual.width, -1, actual.height, -1
    for y in range(top, actual.height):
        a_row = actual.rows(y, y + 1)
        w_row = wanted.rows(y, y + 1)
        if a_row == w_row:
            continue
        for x in range(actual.width):
            if a_row[3 * x:3 * x + 3] != w_row[3 * x:3 * x + 3]:
                count += 1
                if first is None:
                    first = (x, y)
                left, right = min(left, x), max(right, x)
                upper, lower = min(upper, y), max(lower, y)
    x, y = first
    return (f"{count} pixels differ in x {left}..{right}, y {upper}..{lower}; "
            f"first at ({x}, {y}): {actual.pixel(x, y)}, wanted "
            f"{wanted.pixel(x, y)}")


def difference_picture(actual, wanted, top):
    """The actual picture dimmed, with differing pixels of rows `top` and
    below in red."""
    out = bytearray(actual.width * actual.height * 3)
    for i in range(actual.width * actual.height):
        a = actual.rgb[3 * i:3 * i + 3]
        if i >= top * actual.width and a != wanted.rgb[3 * i:3 * i + 3]:
            out[3 * i:3 * i + 3] = b"\xff\x00\x00"
        else:
            out[3 * i:3 * i + 3] = bytes(128 + c // 2 for c in a)
    return Image(actual.width, actual.height, out)
