#!/usr/bin/env python3
"""Draws LxServer's program icon (LxServer.ico, 32 and 16 pixels) and the
settings box picture (Lexitip.bmp, 61 x 70) from a few shapes. Run it from
this folder after changing the drawing; the outputs are kept in the tree."""
import math
import struct

BLACK = (0, 0, 0)
PAPER = (245, 240, 225)
BLUE = (40, 90, 200)
GOLD = (230, 180, 40)
WHITE = (255, 255, 255)


def canvas(w, h, colour):
    return [[colour for _ in range(w)] for _ in range(h)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img[0]), x1)):
            img[y][x] = colour


def ring(img, cx, cy, r_out, r_in, colour):
    for y in range(len(img)):
        for x in range(len(img[0])):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if r_in <= d <= r_out:
                img[y][x] = colour


def line(img, x0, y0, x1, y1, width, colour):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
    for i in range(steps + 1):
        t = i / steps
        cx, cy = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        for y in range(int(cy - width), int(cy + width) + 1):
            for x in range(int(cx - width), int(cx + width) + 1):
                if 0 <= y < len(img) and 0 <= x < len(img[0]) and \
                        math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= width / 2:
                    img[y][x] = colour


def book_and_glass(w, h, background):
    """An open book with a magnifying glass over its right page."""
    img = canvas(w, h, background)
    s = w / 32.0
    rect(img, int(2 * s), int(6 * s), int(15 * s), int(24 * s), PAPER)
    rect(img, int(17 * s), int(6 * s), int(30 * s), int(24 * s), PAPER)
    rect(img, int(15 * s), int(6 * s), int(17 * s), int(25 * s), BLUE)
    for row in (10, 13, 16, 19):
        rect(img, int(4 * s), int(row * s), int(13 * s), int(row * s) + max(1, int(s)), BLUE)
    ring(img, 21 * s, 14 * s, 7 * s, 5 * s, GOLD)
    line(img, 26 * s, 19 * s, 30 * s, 24 * s, max(2, 2.5 * s), GOLD)
    return img


def bgr_rows(img):
    return [bytes(b for (r, g, bl) in row for b in (bl, g, r)) for row in img]


def write_bmp(path, img):
    h, w = len(img), len(img[0])
    stride = (w * 3 + 3) & ~3
    pixels = b"".join(row + b"\0" * (stride - w * 3) for row in reversed(bgr_rows(img)))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def icon_image(size):
    img = book_and_glass(size, size, None)
    xor = b"".join(bytes(b for p in row for b in
                         ((0, 0, 0, 0) if p is None else (p[2], p[1], p[0], 255)))
                   for row in reversed(img))
    mask_stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(img):
        out = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p is None:
                out[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(out)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask),
                       0, 0, 0, 0)
    return info + xor + mask


def write_ico(path, sizes):
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    write_ico("LxServer.ico", [32, 16])
    picture = canvas(61, 70, BLACK)
    art = book_and_glass(61, 61, BLACK)
    for y in range(61):
        picture[y + 4] = art[y]
    write_bmp("Lexitip.bmp", picture)
