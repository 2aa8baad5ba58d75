#!/usr/bin/env python3
"""The installer's pictures, made from the program's icon: the pages' header
(150 x 57) and the welcome and finish pages' side (164 x 314), the icon on
white, as 24-bit BMP files, which is what NSIS shows.
    page_bitmaps.py ICON-48.png ICON-128.png HEADER.bmp SIDE.bmp
"""
import struct
import sys
import zlib


def read_png(path):
    """Width, height and rows of RGBA bytes of an 8-bit RGBA PNG without
    interlacing, as make_icons writes them."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos + 8 <= len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                sys.exit(f"{path}: not an 8-bit RGBA PNG without interlacing")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + size
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def write_bmp(path, width, height, icon, left, top):
    """A white picture with the icon laid over it at (left, top)."""
    icon_width, icon_height, icon_rows = icon
    pad = (4 - width * 3 % 4) % 4
    pixels = bytearray()
    for y in reversed(range(height)):  # BMP rows go bottom up
        for x in range(width):
            r = g = b = 255
            ix, iy = x - left, y - top
            if 0 <= ix < icon_width and 0 <= iy < icon_height:
                pr, pg, pb, pa = icon_rows[iy][ix * 4:ix * 4 + 4]
                r = (pr * pa + 255 * (255 - pa)) // 255
                g = (pg * pa + 255 * (255 - pa)) // 255
                b = (pb * pa + 255 * (255 - pa)) // 255
            pixels += bytes((b, g, r))
        pixels += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def main():
    small, large, header, side = sys.argv[1:5]
    icon = read_png(small)
    write_bmp(header, 150, 57, icon, (150 - icon[0]) // 2, (57 - icon[1]) // 2)
    icon = read_png(large)
    write_bmp(side, 164, 314, icon, (164 - icon[0]) // 2, 48)


if __name__ == "__main__":
    main()
