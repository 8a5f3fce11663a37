#!/usr/bin/env python3
"""A second, independent model of the picture synthesis, written from its description in
plain Python (exact integers, single precision by explicit rounding), for the golden values
in pictures.txt. It shares no code with the program. Before it prints anything it checks
itself against the worked examples of the description; then it prints one line per case:

  width height seed cycles focusX focusY strip hsv-hash display-hash

and a last line with the colour table's hash. Hashes are 64-bit FNV-1a over the pictures'
16-bit words, low byte first, row 0 first. It takes a few minutes.
    image/tests/golden/reference.py > image/tests/golden/pictures.txt
"""
import math
import struct
import sys


def f32(x):
    """x rounded to single precision, as a C float holds it."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


M31 = 2147483647


def park_miller(x):
    y = (48271 * x) % M31
    return M31 if y == 0 else y


class Random:
    def __init__(self):
        self.table = [0] * 56
        self.j, self.k, self.last = 24, 55, 0
        self.seed(1)

    def seed(self, seed):
        state = seed
        for i in range(56):
            a = state = park_miller(state)
            b = state = park_miller(state)
            self.table[i] = (a + b) & 0xFFFFFFFF
        self.j, self.k = 24, 55

    def next(self):
        t = self.table
        t[self.k] = (t[self.k] + t[self.j]) & 0xFFFFFFFF
        self.last = t[self.k]
        self.j -= 1
        self.k -= 1
        if self.j == 0:
            self.j = 55
        elif self.k == 0:
            self.k = 55
        return self.last


# Offsets by level (row) and 4-bit field (column). Level 5 is the antisymmetric form the
# program keeps (column 13 is 2, the mirror of column 2).
NOISE = [
    [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
    [-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1],
    [-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1],
    [-2, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2],
    [-2, -2, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2],
    [-2, -2, -2, -1, -1, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2],
    [-3, -2, -2, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3],
    [-3, -3, -2, -2, -1, -1, -1, 0, 0, 1, 1, 1, 2, 2, 3, 3],
    [-4, -3, -3, -2, -1, -1, -1, -1, 1, 1, 1, 1, 2, 3, 3, 4],
    [-4, -4, -3, -2, -2, -1, -1, -1, 1, 1, 1, 2, 2, 3, 4, 4],
    [-5, -4, -3, -2, -2, -2, -1, -1, 1, 1, 2, 2, 2, 3, 4, 5],
    [-5, -4, -3, -3, -2, -2, -1, -1, 1, 1, 2, 2, 3, 3, 4, 5],
    [-6, -4, -3, -3, -2, -2, -1, -1, 1, 1, 2, 2, 3, 3, 4, 6],
    [-6, -5, -4, -3, -2, -2, -1, -1, 1, 1, 2, 2, 3, 4, 5, 6],
    [-7, -5, -4, -3, -2, -2, -1, -1, 1, 1, 2, 2, 3, 4, 5, 7],
    [-7, -6, -5, -4, -3, -2, -2, -1, 1, 2, 2, 3, 4, 5, 6, 7],
]


def hsv_to_rgb(h, s, v):
    if s == 0.0:
        return v, v, v
    if h >= 360.0:
        h = 0.0
    e = h * f32(0.016666668)
    i = int(e)
    f = f32(e - i)
    p = f32(v * (1.0 - s))
    q = f32(v * (1.0 - s * f))
    t = f32(v * (1.0 - s * (1.0 - f)))
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


def colour_table():
    table = [0] * 32768
    k_hue, k_255 = f32(1.4117647), f32(0.003921568)
    for hi in range(32):
        h = f32(8 * hi * k_hue)
        for si in range(32):
            s = f32(8 * si * k_255)
            for vi in range(32):
                v = f32((8 * vi + 7) * k_255)
                r, g, b = hsv_to_rgb(h, s, v)
                r8, g8, b8 = (int(f32(c * 255.0)) for c in (r, g, b))
                table[hi * 1024 + si * 32 + vi] = (r8 >> 3) * 2048 + (g8 >> 3) * 64 + (b8 >> 3) * 2 + 1
    return table


# Candidates per quadrant (TL, TR, BL, BR) as neighbourhood positions 0..8 (row above
# first): edge A, diagonal D, other edge B.
QUADRANTS = [(3, 0, 1), (1, 2, 5), (7, 6, 3), (5, 8, 7)]
# Shifts of the twelve 4-bit fields: hue, saturation, value, each TL TR BL BR.
FIELDS = [(0, 3, 5, 8), (10, 13, 15, 18), (20, 23, 25, 28)]


def parent(key, c, a, d, b):
    kc = key(c)
    p = a if abs(kc - key(a)) < abs(kc - key(d)) else d
    if abs(kc - key(b)) <= abs(kc - key(p)):
        p = b
    return p


def block(n, w, offsets):
    """The four new pixels (TL, TR, BL, BR) of the source pixel n[4] in neighbourhood n."""
    c = n[4]
    levels = ((offsets[0] + (c >> 6)) & 15, (offsets[1] + (c >> 1)) & 15, (offsets[2] + (c >> 11)) & 15)
    out = []
    for q, (ia, idd, ib) in enumerate(QUADRANTS):
        a, d, b = n[ia], n[idd], n[ib]
        hue = parent(lambda x: x, c, a, d, b) >> 10
        sat = (parent(lambda x: x & 0x3E0, c, a, d, b) >> 5) & 31
        val = parent(lambda x: x & 0x1F, c, a, d, b) & 31
        hue = (hue + NOISE[levels[0]][(w >> FIELDS[0][q]) & 15]) % 32
        sat = min(31, max(0, sat + NOISE[levels[1]][(w >> FIELDS[1][q]) & 15]))
        val = min(31, max(0, val + NOISE[levels[2]][(w >> FIELDS[2][q]) & 15]))
        out.append(hue * 1024 + sat * 32 + val)
    return out


class Picture:
    def __init__(self, width, height, seed):
        self.w, self.h = width, height
        self.random = Random()
        self.seed = seed
        self.current = [0] * (width * height)
        self.next = [0] * (width * height)
        self.display = [0] * (width * height)
        self.colours = COLOURS
        self.offsets = [0, 0, 0]
        self.periods = [3, 5, 7]
        self.count = 1
        self.fx = self.fy = 1

    def fill_centre(self):
        self.random.seed(self.seed)
        w, h = self.w, self.h
        self.next = [0] * (w * h)
        for x, y in ((w // 2 - 1, h // 2 - 1), (w // 2, h // 2 - 1), (w // 2 - 1, h // 2), (w // 2, h // 2)):
            self.next[y * w + x] = self.random.next() & 0x7FFF

    def set_focus(self, x, y):
        hx, hy = self.w // 2, self.h // 2
        self.fx = 1 if x <= 0 else hx - 1 if x >= hx else x
        self.fy = 1 if y <= 0 else hy - 1 if y >= hy else y

    def step_cycle(self):
        for i in range(3):
            if self.count % self.periods[i] == 0:
                self.offsets[i] = (self.offsets[i] + 1) % 16
        self.count = (self.count + 1) & 0xFFFFFFFF

    def swap(self):
        self.current, self.next = self.next, self.current

    def expand(self, first, last):
        w, cur, nxt, rnd, offs = self.w, self.current, self.next, self.random, self.offsets
        for r in range(first, last + 1):
            y = self.fy + r
            for i in range(w // 2):
                x = self.fx + i
                n = [cur[(y + dy) * w + x + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
                if i > 0:
                    rnd.next()
                tl, tr, bl, br = block(n, rnd.last, offs)
                top, bottom = 2 * r * w + 2 * i, (2 * r + 1) * w + 2 * i
                nxt[top], nxt[top + 1], nxt[bottom], nxt[bottom + 1] = tl, tr, bl, br

    def convert_rows(self, first, last):
        w = self.w
        for i in range(first * w, (last + 1) * w):
            self.display[i] = self.colours[self.next[i]]


def run(width, height, seed, cycles, fx, fy, strip):
    """The zoom engine's sequence: seed picture, then per cycle focus, level step from the
    eleventh cycle on, exchange, and the expansion strip by strip, each strip shown."""
    p = Picture(width, height, seed)
    p.fill_centre()
    p.convert_rows(0, height - 1)
    for c in range(cycles):
        p.set_focus(fx, fy)
        if c >= 10:
            p.step_cycle()
        p.swap()
        for first in range(0, height // 2, strip):
            last = min(first + strip, height // 2) - 1
            p.expand(first, last)
            p.convert_rows(2 * first, 2 * last + 1)
    return p


def fnv1a(words):
    h = 0xCBF29CE484222325
    for word in words:
        for byte in (word & 0xFF, word >> 8):
            h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def hsv(h, s, v):
    return h * 1024 + s * 32 + v


def check_worked_examples():
    # Generator: entry 0 of seed 1, the degenerate seeds, the seeds above 2^31, the indices.
    r = Random()
    assert r.table[0] == 48271 + 182605794
    for s in (0, 2147483647):
        r.seed(s)
        assert r.table == [4294967294] * 56
    one = Random()
    for s in (2147483648, 4294967295):
        r.seed(s)
        assert r.table == one.table
    r.seed(7)
    for _ in range(23):
        r.next()
    assert (r.j, r.k) == (1, 32)
    r.next()
    assert (r.j, r.k) == (55, 31)
    for _ in range(31):
        r.next()
    assert (r.j, r.k) == (24, 55)
    assert all(sum(row) == 0 and row == [-x for x in reversed(row)] for row in NOISE)
    # The centre fill and the focus clamps.
    p = Picture(768, 512, 77)
    p.fill_centre()
    q = Random()
    q.seed(77)
    lit = {(383, 255): q.next() & 0x7FFF, (384, 255): q.next() & 0x7FFF,
           (383, 256): q.next() & 0x7FFF, (384, 256): q.next() & 0x7FFF}
    assert all(p.next[y * 768 + x] == lit.get((x, y), 0) for y in range(512) for x in range(768))
    for given, kept in (((0, 0), (1, 1)), ((10000, -5), (383, 1)), ((200, 100), (200, 100))):
        p.set_focus(*given)
        assert (p.fx, p.fy) == kept
    # The block of the worked example, with its twelve fields.
    n = [hsv(20, 10, 5), hsv(21, 12, 9), hsv(22, 14, 13), hsv(19, 9, 4), hsv(21, 11, 8),
         hsv(23, 16, 20), hsv(18, 8, 3), hsv(20, 30, 7), hsv(24, 20, 31)]
    fields = [7, 12, 7, 4, 1, 6, 5, 4, 13, 11, 10, 11]
    w = 0
    for f, shift in zip(fields, [s for group in FIELDS for s in group]):
        w |= f << shift
    w &= 0xFFFFFFFF
    assert all(((w >> s) & 15) == f for f, s in zip(fields, [s for g in FIELDS for s in g]))
    assert block(n, w, (0, 0, 0)) == [hsv(21, 10, 12), hsv(22, 12, 11), hsv(20, 9, 9), hsv(19, 16, 9)]
    # Black stays black; ties go to B; hue wraps, the others clamp.
    assert block([0] * 9, 0xFFFFFFFF, (0, 0, 0)) == [0, 0, 0, 0]
    assert parent(lambda x: x, 10, 8, 8, 12) == 12 and parent(lambda x: x, 10, 8, 12, 20) == 12
    # The colour table's listed entries, alpha everywhere, greys without saturation.
    split = lambda e: (e >> 11 & 31, e >> 6 & 31, e >> 1 & 31, e & 1)
    for (h, s, v), rgba in (((0, 0, 0), (0, 0, 0, 1)), ((0, 0, 31), (31, 31, 31, 1)),
                            ((0, 31, 31), (31, 0, 0, 1)), ((8, 31, 31), (16, 31, 0, 1)),
                            ((16, 31, 31), (0, 31, 31, 1)), ((31, 31, 31), (31, 0, 5, 1)),
                            ((21, 16, 20), (10, 10, 20, 1))):
        assert split(COLOURS[hsv(h, s, v)]) == rgba, (h, s, v, split(COLOURS[hsv(h, s, v)]))
    assert all(e & 1 for e in COLOURS)
    assert all(len(set(split(COLOURS[hsv(h, 0, v)])[:3])) == 1 for h in range(32) for v in range(32))
    # The level cycle: 105 steps of periods 3, 5, 7.
    p = Picture(4, 4, 1)
    for _ in range(105):
        p.step_cycle()
    assert p.offsets == [3, 5, 15] and p.count == 106


CASES = [
    # width, height, seed, cycles, focusX, focusY, strip. A focus at a quarter of the size
    # keeps the seed's structure in view; others lose it, and the pictures stay black until
    # the noise levels move (the hue level first, at the thirteenth cycle).
    (16, 8, 3, 12, 4, 2, 1),
    (96, 64, 4242, 14, 30, 9, 3),
    (96, 64, 5, 30, 24, 16, 8),
    (768, 512, 1, 12, 192, 128, 8),
    (768, 512, 1766200000, 14, 300, 40, 1),
    (1024, 768, 20261223, 11, 256, 192, 2),
    (1280, 1024, 4294967295, 13, 320, 256, 4),
]

COLOURS = colour_table()

if __name__ == '__main__':
    check_worked_examples()
    for case in CASES:
        p = run(*case)
        print(*case, f'{fnv1a(p.next):016x}', f'{fnv1a(p.display):016x}')
        sys.stdout.flush()
    print('colour-table', f'{fnv1a(COLOURS):016x}')
