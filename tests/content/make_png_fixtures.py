#!/usr/bin/env python3
"""Writes small PNG files into the folder given, and png-cases.txt beside them.

Each picture is written sample by sample here (zlib and struct only), and the
pixels a decoder must give for it are worked out here from the same samples,
without any PNG library: 16-bit samples rounded to 8 bits, the file's gamma
applied only where it has a gAMA chunk, palettes and transparency expanded,
then premultiplied BGRA as 0xAARRGGBB. Lines of png-cases.txt:

    <file> <width> <height> <tolerance> <pixel> ...   a picture and its pixels
    <file> refused                                    a damaged picture
"""
import os
import struct
import sys
import zlib

SCREEN_GAMMA = 2.2
# Adam7: first column, first row, column step, row step of each pass.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # colour type -> samples per pixel


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(samples, depth):
    """One scan line's samples as bytes, after the filter byte 0 (none)."""
    if depth == 16:
        return b'\0' + b''.join(struct.pack('>H', s) for s in samples)
    if depth == 8:
        return b'\0' + bytes(samples)
    per_byte = 8 // depth
    out = bytearray()
    for start in range(0, len(samples), per_byte):
        byte = 0
        group = samples[start:start + per_byte]
        for i, s in enumerate(group):
            byte |= s << (8 - depth * (i + 1))
        out.append(byte)
    return b'\0' + bytes(out)


def image_data(pixels, width, height, depth, interlaced):
    """pixels[y][x] is a tuple of samples; the filtered, not yet compressed stream."""
    if not interlaced:
        return b''.join(pack_row([s for p in row for s in p], depth) for row in pixels)
    data = b''
    for x0, y0, dx, dy in ADAM7:
        columns = range(x0, width, dx)
        if not columns:
            continue
        for y in range(y0, height, dy):
            data += pack_row([s for x in columns for s in pixels[y][x]], depth)
    return data


def png(pixels, depth, colour, interlaced=False, before_idat=b'', palette=None, transparency=None,
        cut_idat=False):
    height, width = len(pixels), len(pixels[0])
    header = struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    packed = zlib.compress(image_data(pixels, width, height, depth, interlaced), 9)
    if cut_idat:
        packed = packed[:len(packed) // 2]
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + before_idat
    if palette is not None:
        out += chunk(b'PLTE', b''.join(bytes(entry) for entry in palette))
    if transparency is not None:
        out += chunk(b'tRNS', transparency)
    return out + chunk(b'IDAT', packed) + chunk(b'IEND', b'')


def gama(value):
    return chunk(b'gAMA', struct.pack('>I', value))


SRGB = chunk(b'sRGB', b'\0')


def to8(sample, depth):
    top = (1 << depth) - 1
    return (sample * 255 + top // 2) // top


def encoded(sample, depth, file_gamma):
    """A colour sample as shown: through the file's gamma to the screen's, when the file has one."""
    if file_gamma is None:
        return to8(sample, depth)
    exponent = 1.0 / (file_gamma / 100000.0 * SCREEN_GAMMA)
    return int(round(255.0 * (sample / float((1 << depth) - 1)) ** exponent))


def premultiplied(r, g, b, a):
    def scale(c):
        return (c * a + 127) // 255
    if a == 0:
        return 0
    return (a << 24) | (scale(r) << 16) | (scale(g) << 8) | scale(b)


def expected(pixels, depth, colour, file_gamma=None, palette=None, alphas=None, key=None):
    """The premultiplied pixels of a picture, row by row."""
    out = []
    for row in pixels:
        for p in row:
            if colour == 3:
                r, g, b = palette[p[0]]
                a = alphas[p[0]] if alphas is not None and p[0] < len(alphas) else 255
                out.append(premultiplied(*(encoded(c, 8, file_gamma) for c in (r, g, b)), a))
                continue
            colours = p[:3] if colour in (2, 6) else (p[0],) * 3
            if colour in (4, 6):
                a = to8(p[-1], depth)
            elif key is not None and tuple(p) == key:
                a = 0
            else:
                a = 255
            out.append(premultiplied(*(encoded(c, depth, file_gamma) for c in colours), a))
    return out


def grid(width, height, sample):
    return [[sample(x, y) for x in range(width)] for y in range(height)]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    cases = []

    def picture(name, pixels, depth, colour, tolerance, want, **options):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(png(pixels, depth, colour, **options))
        cases.append('%s %d %d %d %s' % (name, len(pixels[0]), len(pixels), tolerance,
                                          ' '.join('%08X' % v for v in want)))

    def damaged(name, data):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
        cases.append('%s refused' % name)

    # 16 bits per sample, interlaced, every pass holding pixels; sRGB says the
    # samples are already as shown. Low bytes vary, so a byte order or rounding
    # fault shows.
    rgba16 = grid(9, 7, lambda x, y: ((x * 7919 + y * 10477) % 65536, (x * 3001 + 40000 + y * 517) % 65536,
                                      (65535 - x * 6007 - y * 911) % 65536,
                                      (0, 65535, 32896, 1000 * x + 257 * y + 129)[(x + y) % 4]))
    picture('rgba16-interlaced.png', rgba16, 16, 6, 0, expected(rgba16, 16, 6), interlaced=True, before_idat=SRGB)
    grey16 = grid(5, 5, lambda x, y: ((x * 13001 + y * 2999 + 77) % 65536,))
    picture('grey16-interlaced.png', grey16, 16, 0, 0, expected(grey16, 16, 0), interlaced=True)
    # 16 bits without any word on gamma: shown as they are, not taken for linear light.
    rgb16 = grid(4, 3, lambda x, y: (x * 16384 + y * 129, 65535 - x * 8191 - y, (y * 30000 + x * 77) % 65536))
    picture('rgb16.png', rgb16, 16, 2, 0, expected(rgb16, 16, 2))
    # A gamma the file states, at 16 and at 8 bits: linear light here.
    ramp16 = [[(0,), (4096,), (16384,), (32768,), (49152,), (65535,)]]
    picture('grey16-gamma.png', ramp16, 16, 0, 1, expected(ramp16, 16, 0, file_gamma=100000),
            before_idat=gama(100000))
    ramp8 = [[(0, 16, 64), (128, 192, 255)]]
    picture('rgb8-gamma.png', ramp8, 8, 2, 1, expected(ramp8, 8, 2, file_gamma=100000), before_idat=gama(100000))
    # A palette of 4 bits with partial transparency for its first entries.
    palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (12, 34, 56), (200, 100, 50)]
    alphas = bytes([255, 128, 0, 64])
    indexed = grid(5, 2, lambda x, y: ((x + 3 * y) % 6,))
    picture('palette-trns.png', indexed, 4, 3, 0, expected(indexed, 4, 3, palette=palette, alphas=alphas),
            palette=palette, transparency=alphas)
    grey_alpha = grid(3, 2, lambda x, y: (x * 100 + y * 20, (255, 128, 0)[x] if y == 0 else 64 + x))
    picture('grey-alpha.png', grey_alpha, 8, 4, 0, expected(grey_alpha, 8, 4))
    grey2 = [[(0,), (1,), (2,), (3,), (1,)]]
    picture('grey2.png', grey2, 2, 0, 0, expected(grey2, 2, 0))
    keyed = [[(10, 20, 30), (10, 20, 31), (200, 100, 50)]]
    picture('rgb8-key.png', keyed, 8, 2, 0, expected(keyed, 8, 2, key=(10, 20, 30)),
            transparency=struct.pack('>HHH', 10, 20, 30))

    good = png(rgba16, 16, 6, interlaced=True, before_idat=SRGB)
    idat = good.index(b'IDAT')
    length = struct.unpack('>I', good[idat - 4:idat])[0]
    crc = idat + 4 + length
    damaged('rgba16-interlaced-crc.png', good[:crc] + bytes([good[crc] ^ 0xFF]) + good[crc + 1:])
    damaged('rgb16-short-data.png', png(rgb16, 16, 2, cut_idat=True))
    damaged('palette16.png', png(grey16, 16, 3, palette=palette))

    with open(os.path.join(folder, 'png-cases.txt'), 'w') as f:
        f.write('\n'.join(cases) + '\n')


if __name__ == '__main__':
    main()
