#!/usr/bin/env python3
"""Draws the interface sprites into assets/Sprites/ui/ in one palette, and writes
assets/Sprites/sprites.json with the nine-slice borders of the ones that stretch.

Shapes are signed-distance functions, antialiased over one pixel and composited in layers;
PNGs are written with the standard library only. Run from anywhere:
    python3 tools/sprites/make_sprites.py
"""
import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Sprites")

# The palette.
WHITE = (255, 255, 255)
INK = (20, 26, 41)
NAVY = (27, 34, 51)
SLATE = (52, 64, 94)
STEEL = (90, 104, 138)
GOLD = (255, 194, 26)
GOLD_DARK = (214, 140, 10)
GREEN = (60, 207, 90)
BLUE = (47, 140, 255)
RED = (232, 69, 60)
ORANGE = (255, 138, 31)
SKY_TOP = (38, 58, 110)
SKY_LOW = (255, 150, 80)


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def cover(d):
    """Coverage of a pixel whose centre is d pixels outside the shape (negative inside)."""
    return clamp(0.5 - d)


# ---- distance functions (pixel units) ----

def d_round_rect(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    ox, oy = max(qx, 0.0), max(qy, 0.0)
    return math.hypot(ox, oy) + min(max(qx, qy), 0.0) - r


def d_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def d_segment(x, y, ax, ay, bx, by, r):
    px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
    h = clamp((px * vx + py * vy) / (vx * vx + vy * vy))
    return math.hypot(px - vx * h, py - vy * h) - r


def d_polygon(x, y, pts):
    d = float("inf")
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        vx, vy = bx - ax, by - ay
        px, py = x - ax, y - ay
        h = clamp((px * vx + py * vy) / (vx * vx + vy * vy))
        d = min(d, math.hypot(px - vx * h, py - vy * h))
        if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
            inside = not inside
    return -d if inside else d


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def layer(self, dist, color, alpha=1.0, shade=None):
        """Paints where dist(x, y) < 0; shade(x, y) may scale the colour (lighting)."""
        for y in range(self.h):
            for x in range(self.w):
                a = cover(dist(x + 0.5, y + 0.5)) * alpha
                if a <= 0:
                    continue
                c = color(x, y) if callable(color) else color
                if shade:
                    k = shade(x + 0.5, y + 0.5)
                    c = tuple(clamp(v * k / 255.0) * 255.0 for v in c)
                p = self.px[y * self.w + x]
                # "over" compositing, straight alpha
                out_a = a + p[3] * (1 - a)
                for i in range(3):
                    p[i] = (c[i] * a + p[i] * p[3] * (1 - a)) / out_a if out_a > 0 else 0
                p[3] = out_a

    def save(self, name):
        path = os.path.join(ROOT, "ui", name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                raw += bytes((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


BORDERS = {}


def sprite(name, w, h, border=None):
    def wrap(draw):
        c = Canvas(w, h)
        draw(c)
        c.save(name)
        if border is not None:
            BORDERS["ui/" + name] = {"border": border}
        return draw
    return wrap


def bevel(h, top=1.0, bottom=0.82):
    """Light from above: brighter at the top, a darker lip at the bottom."""
    return lambda x, y: top - (top - bottom) * clamp((y - h * 0.55) / (h * 0.45))


# ---- frames that stretch (white, tinted by the screens) ----

@sprite("button", 128, 128, [44, 44, 44, 44])
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 64, 66, 62, 60, 36), (0, 0, 0), 0.35)
    c.layer(lambda x, y: d_round_rect(x, y, 64, 62, 62, 60, 36), WHITE, shade=bevel(128, 1.0, 0.78))
    c.layer(lambda x, y: d_round_rect(x, y, 64, 34, 50, 20, 18), WHITE, 0.22)


@sprite("panel", 128, 128, [48, 48, 48, 48])
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 64, 64, 63, 63, 40), WHITE)
    # a faint inner rim
    c.layer(lambda x, y: max(d_round_rect(x, y, 64, 64, 63, 63, 40), -d_round_rect(x, y, 64, 64, 59, 59, 36)),
            (200, 210, 235), 0.5)


@sprite("pill", 128, 128, [63, 63, 63, 63])
def _(c):
    c.layer(lambda x, y: d_circle(x, y, 64, 64, 63.5), WHITE)


@sprite("plate", 128, 128, [44, 44, 44, 44])
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 64, 64, 63, 63, 30), WHITE)
    for i in range(-6, 8):
        c.layer(lambda x, y, i=i: max(d_round_rect(x, y, 64, 64, 59, 59, 26),
                                      abs((x + y) - i * 22) / 1.414 - 4), (200, 205, 215), 0.25)


@sprite("slot", 128, 128, [40, 40, 40, 40])
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 64, 64, 63, 63, 28), SLATE)
    c.layer(lambda x, y: d_round_rect(x, y, 64, 64, 57, 57, 24), NAVY)
    c.layer(lambda x, y: d_round_rect(x, y, 64, 40, 50, 28, 20), WHITE, 0.06)


@sprite("bar_top", 64, 64, [8, 28, 8, 8])
def _(c):
    c.layer(lambda x, y: max(d_round_rect(x, y, 32, 20, 32, 44, 24), -1), WHITE)


@sprite("bar_frame", 128, 48, [22, 22, 22, 22])
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 64, 24, 63.5, 23.5, 22), INK)
    c.layer(lambda x, y: d_round_rect(x, y, 64, 24, 60, 20, 19), (45, 54, 80))


@sprite("bar_fill", 128, 48, [20, 20, 20, 20])
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 64, 24, 63.5, 23.5, 22), WHITE, shade=bevel(48, 1.0, 0.8))
    c.layer(lambda x, y: d_round_rect(x, y, 64, 14, 56, 6, 6), WHITE, 0.35)


@sprite("pip", 64, 32, [14, 14, 14, 14])
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 32, 16, 31.5, 15.5, 12), WHITE, shade=bevel(32, 1.0, 0.85))


@sprite("pixel", 4, 4)
def _(c):
    c.layer(lambda x, y: -10, WHITE)


@sprite("round", 128, 128)
def _(c):
    c.layer(lambda x, y: d_circle(x, y, 64, 66, 62), (0, 0, 0), 0.35)
    c.layer(lambda x, y: d_circle(x, y, 64, 62, 62), WHITE, shade=bevel(128, 1.0, 0.8))
    c.layer(lambda x, y: d_round_rect(x, y, 64, 34, 40, 18, 18), WHITE, 0.2)


@sprite("backdrop", 16, 256)
def _(c):
    c.layer(lambda x, y: -10, lambda x, y: tuple(int(a + (b - a) * y / 255) for a, b in zip((40, 52, 84), (14, 18, 30))))


@sprite("shade_bottom", 4, 128)
def _(c):
    for y in range(128):
        for x in range(4):
            c.px[y * 4 + x] = [255, 255, 255, (y / 127.0) ** 1.5]


# ---- icons ----

def coin(c, cx, cy, r):
    c.layer(lambda x, y: d_circle(x, y, cx, cy + r * 0.06, r), GOLD_DARK)
    c.layer(lambda x, y: d_circle(x, y, cx, cy - r * 0.04, r * 0.94), GOLD)
    c.layer(lambda x, y: d_circle(x, y, cx, cy - r * 0.04, r * 0.7), GOLD_DARK, 0.55)
    c.layer(lambda x, y: d_circle(x, y, cx, cy - r * 0.04, r * 0.62), (255, 214, 74))
    star(c, cx, cy - r * 0.04, r * 0.42, GOLD_DARK)


def star(c, cx, cy, r, color, alpha=1.0):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.layer(lambda x, y: d_polygon(x, y, pts) - r * 0.04, color, alpha)


@sprite("coin", 128, 128)
def _(c):
    coin(c, 64, 64, 58)


@sprite("star", 128, 128)
def _(c):
    star(c, 64, 68, 60, GOLD_DARK)
    star(c, 64, 64, 58, GOLD)


@sprite("stars", 384, 128)
def _(c):
    for i, (cx, cy, r) in enumerate(((72, 76, 50), (192, 62, 60), (312, 76, 50))):
        star(c, cx, cy + 4, r, GOLD_DARK)
        star(c, cx, cy, r * 0.97, GOLD)


@sprite("lock", 128, 128)
def _(c):
    c.layer(lambda x, y: max(d_circle(x, y, 64, 50, 30) - 0, -(d_circle(x, y, 64, 50, 18))), (150, 160, 180))
    c.layer(lambda x, y: d_round_rect(x, y, 64, 84, 42, 34, 10), (0, 0, 0), 0.3)
    c.layer(lambda x, y: d_round_rect(x, y, 64, 80, 42, 34, 10), GOLD, shade=bevel(128, 1.05, 0.8))
    c.layer(lambda x, y: min(d_circle(x, y, 64, 74, 9), d_segment(x, y, 64, 74, 64, 96, 4.5)), GOLD_DARK)


def arrow(c, w, h, left):
    s = -1 if left else 1
    cx = w / 2 - s * 8
    c.layer(lambda x, y: d_segment(x, y, cx + s * 24, h / 2 + 4, cx - s * 26, h / 2 - 46, 16)
            if True else 0, (0, 0, 0), 0.3)
    d = lambda x, y, o=0: min(d_segment(x, y, cx + s * 24, h / 2 + o, cx - s * 26, h / 2 - 50 + o, 16),
                              d_segment(x, y, cx + s * 24, h / 2 + o, cx - s * 26, h / 2 + 50 + o, 16))
    c.layer(lambda x, y: d(x, y, 5), (0, 0, 0), 0.35)
    c.layer(lambda x, y: d(x, y), WHITE)


@sprite("arrow_left", 128, 180)
def _(c):
    arrow(c, 128, 180, True)


@sprite("arrow_right", 128, 180)
def _(c):
    arrow(c, 128, 180, False)


@sprite("tick_on", 128, 128)
def _(c):
    c.layer(lambda x, y: d_circle(x, y, 64, 64, 60), GREEN)
    c.layer(lambda x, y: min(d_segment(x, y, 38, 66, 56, 84, 9), d_segment(x, y, 56, 84, 92, 44, 9)), WHITE)


@sprite("tick_off", 128, 128)
def _(c):
    c.layer(lambda x, y: abs(d_circle(x, y, 64, 64, 54)) - 6, STEEL)


@sprite("switch_on", 128, 64, [31, 31, 31, 31])
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 64, 32, 63.5, 31.5, 31), GREEN)
    c.layer(lambda x, y: d_circle(x, y, 96, 32, 26), WHITE)


@sprite("icon_settings", 128, 128)
def _(c):
    def gear(x, y):
        a = math.atan2(y - 64, x - 64)
        r = 44 + 10 * clamp(math.cos(a * 8) * 3)
        return max(math.hypot(x - 64, y - 64) - r, -(math.hypot(x - 64, y - 64) - 18))
    c.layer(gear, WHITE)


@sprite("icon_grid", 128, 128)
def _(c):
    for cx in (40, 88):
        for cy in (40, 88):
            c.layer(lambda x, y, cx=cx, cy=cy: d_round_rect(x, y, cx, cy, 20, 20, 7), WHITE)


@sprite("icon_video", 128, 128)
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 64, 64, 56, 42, 14), WHITE)
    c.layer(lambda x, y: d_polygon(x, y, [(52, 42), (52, 86), (88, 64)]) - 2, BLUE)


@sprite("icon_pause", 128, 128)
def _(c):
    c.layer(lambda x, y: min(d_round_rect(x, y, 44, 64, 13, 44, 6), d_round_rect(x, y, 84, 64, 13, 44, 6)), WHITE)


@sprite("icon_wrench", 128, 128)
def _(c):
    c.layer(lambda x, y: max(min(d_segment(x, y, 40, 90, 82, 48, 11), d_circle(x, y, 86, 42, 24)),
                             -d_circle(x, y, 98, 30, 14)), WHITE)


@sprite("icon_heart", 128, 128)
def _(c):
    c.layer(lambda x, y: min(d_circle(x, y, 44, 48, 28), d_circle(x, y, 84, 48, 28),
                             d_polygon(x, y, [(18, 58), (110, 58), (64, 112)])), WHITE,
            shade=bevel(128, 1.0, 0.8))  # white: the HUD tints it with the vehicle's health
    c.layer(lambda x, y: d_circle(x, y, 40, 42, 9), WHITE, 0.6)


@sprite("icon_boost", 128, 128)
def _(c):
    c.layer(lambda x, y: d_polygon(x, y, [(74, 8), (30, 72), (60, 72), (50, 120), (98, 52), (68, 52)]) - 1, WHITE)


@sprite("icon_flip", 128, 128)
def _(c):
    def ring(x, y):
        d = abs(d_circle(x, y, 64, 64, 40)) - 10
        a = math.atan2(y - 64, x - 64)
        return max(d, -(a - 0.6) if a < 0.6 and a > -0.4 else d)
    c.layer(ring, WHITE)
    c.layer(lambda x, y: d_polygon(x, y, [(104, 70), (80, 92), (122, 100)]) - 2, WHITE)


def pedal(c, w, h, color, pts):
    c.layer(lambda x, y: d_round_rect(x, y, w / 2, h / 2 + 4, w / 2 - 6, h / 2 - 8, 30), (0, 0, 0), 0.35)
    c.layer(lambda x, y: d_round_rect(x, y, w / 2, h / 2, w / 2 - 6, h / 2 - 8, 30), color, shade=bevel(h, 1.0, 0.78))
    c.layer(lambda x, y: d_round_rect(x, y, w / 2, h / 2, w / 2 - 14, h / 2 - 16, 24), WHITE, 0.12)
    c.layer(lambda x, y: d_polygon(x, y, pts) - 3, WHITE)


@sprite("pedal_left", 160, 160)
def _(c):
    pedal(c, 160, 160, SLATE, [(48, 80), (100, 44), (100, 116)])


@sprite("pedal_right", 160, 160)
def _(c):
    pedal(c, 160, 160, SLATE, [(112, 80), (60, 44), (60, 116)])


@sprite("pedal_gas", 160, 224)
def _(c):
    pedal(c, 160, 224, GREEN, [(80, 60), (120, 120), (96, 120), (96, 168), (64, 168), (64, 120), (40, 120)])


@sprite("pedal_brake", 160, 192)
def _(c):
    pedal(c, 160, 192, RED, [(40, 82), (120, 82), (120, 110), (40, 110)])


# ---- cards and level tiles ----

@sprite("card_back", 192, 256, [48, 48, 48, 48])
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 96, 128, 95, 127, 30), BLUE)
    c.layer(lambda x, y: d_round_rect(x, y, 96, 128, 84, 116, 22), (36, 110, 220))
    for i in range(-12, 14):
        c.layer(lambda x, y, i=i: max(d_round_rect(x, y, 96, 128, 80, 112, 20),
                                      abs((x - y) - i * 26) / 1.414 - 4), WHITE, 0.08)
    c.layer(lambda x, y: d_circle(x, y, 96, 128, 34), GOLD)
    c.layer(lambda x, y: min(abs(d_circle(x, y, 96, 118, 13)) - 5 if y < 122 or x > 96 else 99,
                             d_segment(x, y, 101, 128, 96, 136, 5), d_circle(x, y, 96, 150, 5.5)), INK)


@sprite("card_face", 192, 256, [48, 48, 48, 48])
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 96, 128, 95, 127, 30), GOLD)
    c.layer(lambda x, y: d_round_rect(x, y, 96, 128, 86, 118, 22), (255, 246, 220))


@sprite("level_open", 128, 128, [40, 40, 40, 40])
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 64, 67, 62, 60, 30), (0, 0, 0), 0.35)
    c.layer(lambda x, y: d_round_rect(x, y, 64, 62, 62, 60, 30), BLUE, shade=bevel(128, 1.05, 0.8))


@sprite("level_locked", 128, 128, [40, 40, 40, 40])
def _(c):
    c.layer(lambda x, y: d_round_rect(x, y, 64, 67, 62, 60, 30), (0, 0, 0), 0.35)
    c.layer(lambda x, y: d_round_rect(x, y, 64, 62, 62, 60, 30), (150, 158, 176), shade=bevel(128, 1.0, 0.8))


@sprite("level_icon_0", 128, 128)
def _(c):  # a flag
    c.layer(lambda x, y: d_segment(x, y, 36, 20, 36, 112, 5), WHITE)
    for i in range(4):
        for j in range(3):
            c.layer(lambda x, y, i=i, j=j: d_round_rect(x, y, 50 + i * 13 + 6, 28 + j * 13 + 6, 6.5, 6.5, 0.5),
                    INK if (i + j) % 2 else WHITE)


@sprite("level_icon_1", 128, 128)
def _(c):  # a wheel
    c.layer(lambda x, y: d_circle(x, y, 64, 64, 50), INK)
    c.layer(lambda x, y: abs(d_circle(x, y, 64, 64, 34)) - 4, (120, 130, 150))
    c.layer(lambda x, y: d_circle(x, y, 64, 64, 12), (200, 205, 215))
    for k in range(5):
        a = k * 2 * math.pi / 5
        c.layer(lambda x, y, a=a: d_segment(x, y, 64, 64, 64 + 30 * math.cos(a), 64 + 30 * math.sin(a), 4), (200, 205, 215))


@sprite("level_icon_2", 128, 128)
def _(c):  # a trophy
    c.layer(lambda x, y: min(d_round_rect(x, y, 64, 46, 32, 30, 12), d_round_rect(x, y, 64, 98, 26, 8, 4),
                             d_segment(x, y, 64, 70, 64, 92, 7)), GOLD)
    c.layer(lambda x, y: min(abs(d_circle(x, y, 32, 46, 14)) - 5, abs(d_circle(x, y, 96, 46, 14)) - 5), GOLD_DARK)


# ---- loading backgrounds ----

def skyline(c, w, h, top, low, seed):
    c.layer(lambda x, y: -10, lambda x, y: tuple(int(a + (b - a) * (y / h) ** 1.4) for a, b in zip(top, low)))
    c.layer(lambda x, y: d_circle(x, y, w * 0.72, h * 0.52, w * 0.16), (255, 220, 150), 0.9)
    # scrap piles
    for k, (px, ph, col) in enumerate(((0.15, 0.30, (60, 48, 70)), (0.55, 0.24, (72, 56, 78)), (0.95, 0.34, (54, 44, 66)))):
        c.layer(lambda x, y, px=px, ph=ph: -(y - (h * (1 - ph) + abs(x - w * px) * 0.9 + 14 * math.sin(x * 0.07 + seed + k))), col)
    # the crusher
    cx = w * (0.3 + 0.4 * (seed % 3) / 2)
    c.layer(lambda x, y: min(d_round_rect(x, y, cx, h * 0.70, w * 0.13, h * 0.09, 10),
                             d_round_rect(x, y, cx - w * 0.10, h * 0.56, w * 0.025, h * 0.12, 4),
                             d_round_rect(x, y, cx + w * 0.10, h * 0.56, w * 0.025, h * 0.12, 4),
                             d_round_rect(x, y, cx, h * 0.46, w * 0.15, h * 0.03, 6)), (30, 26, 40))
    c.layer(lambda x, y: d_round_rect(x, y, cx, h * 0.46, w * 0.13, h * 0.012, 3), GOLD, 0.9)
    c.layer(lambda x, y: -(y - h * 0.86), (24, 20, 32))
    for i in range(0, int(w), 40):
        c.layer(lambda x, y, i=i: max(abs(y - h * 0.93) - 4, abs(x - i - 20 + seed * 7 % 40) - 12), GOLD, 0.8)


@sprite("loading_0", 270, 480)
def _(c):
    skyline(c, 270, 480, SKY_TOP, SKY_LOW, 0)


@sprite("loading_1", 270, 480)
def _(c):
    skyline(c, 270, 480, (20, 30, 60), (110, 70, 160), 1)


@sprite("loading_2", 270, 480)
def _(c):
    skyline(c, 270, 480, (30, 90, 140), (240, 200, 120), 2)


if __name__ == "__main__":
    with open(os.path.join(ROOT, "sprites.json"), "w") as f:
        json.dump(BORDERS, f, indent=2, sort_keys=True)
        f.write("\n")
    print("wrote", len(os.listdir(os.path.join(ROOT, "ui"))), "sprites")
