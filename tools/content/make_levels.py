#!/usr/bin/env python3
"""Writes assets/Levels/Level N.json from the course descriptions below.

A course is a list of pieces walked by a turtle that starts at the origin facing +z:
  ("S", L)                  straight road of length L
  ("T", deg, R)             curve of `deg` degrees (positive turns right) on radius R
  ("H", L, dh)              slope climbing dh over L (negative dh goes down)
  ("J", L, dh, gap, drop, kind)  take-off ramp (climb dh over L), a gap of `gap` metres with a
                            fail zone of `kind` ("water" or "pit") under it, landing `drop` lower
  ("B", L, width)           narrow bridge over water
  ("CP",)                   checkpoint across the road here
  ("O", side)               fixed barrier on one half of the road (side -1 left, +1 right)
  ("C", n)                  n loose crates across the road
  ("V", kmh)                speed advice for the road from here on (0 clears it)
The road's centre line is written as `path` (the line a driver follows, offset round barriers),
with the advised speed where one is given.
Run it from anywhere; it rewrites the ten files.
"""
import json
import math
import os

W = 9.0  # road width
T = 1.0  # road thickness
STEP = 4.0


class Course:
    def __init__(self, number):
        self.n = number
        self.x, self.y, self.z = 0.0, 0.0, 0.0
        self.yaw = 0.0
        self.s = 0.0
        self.road, self.ramps, self.obstacles, self.crates = [], [], [], []
        self.checkpoints, self.fail, self.water = [], [], []
        self.samples = []  # (s, x, y, z, yaw, speed)
        # a pad behind the start, so the whole vehicle stands on road
        self.road.append(self.box(0, -T / 2, -6, [W, T, 12.3]))
        self.shifts = []  # (s, offset)
        self.speed = 0
        self.sample()

    def fwd(self, yaw=None):
        a = math.radians(self.yaw if yaw is None else yaw)
        return math.sin(a), math.cos(a)

    def right(self):
        a = math.radians(self.yaw)
        return math.cos(a), -math.sin(a)

    def sample(self, speed=None):
        self.samples.append((self.s, self.x, self.y, self.z, self.yaw,
                             self.speed if speed is None else speed))

    def box(self, x, y, z, size, pitch=0.0, yaw=None, roll=0.0):
        return {"position": [round(x, 3), round(y, 3), round(z, 3)],
                "size": [round(v, 3) for v in size],
                "rotation": [round(pitch, 3), round(self.yaw if yaw is None else yaw, 3), round(roll, 3)]}

    def slab(self, length, dh, width=W, into=None):
        """A road piece from the turtle along its heading, climbing dh; moves the turtle."""
        fx, fz = self.fwd()
        run = length
        slope = math.atan2(dh, run)
        ln = math.hypot(run, dh) + 0.3
        # centre of the top surface, then down by half the thickness along the piece's up
        cx = self.x + fx * run / 2
        cz = self.z + fz * run / 2
        cy = self.y + dh / 2
        ux = -math.sin(slope) * fx
        uz = -math.sin(slope) * fz
        uy = math.cos(slope)
        piece = self.box(cx - ux * T / 2, cy - uy * T / 2, cz - uz * T / 2, [width, T, ln],
                         pitch=-math.degrees(slope))
        (self.road if into is None else into).append(piece)
        steps = max(1, int(round(run / STEP)))
        for i in range(1, steps + 1):
            t = i / steps
            px, pz = self.x + fx * run * t, self.z + fz * run * t
            py = self.y + dh * t
            self.samples.append((self.s + run * t, px, py, pz, self.yaw, self.speed))
        self.x += fx * run
        self.z += fz * run
        self.y += dh
        self.s += run

    def straight(self, length):
        while length > 0.01:
            piece = min(length, 40.0)
            self.slab(piece, 0.0)
            length -= piece

    def turn(self, deg, radius):
        arc = abs(math.radians(deg)) * radius
        n = max(2, int(math.ceil(arc / 3.0)))
        d = deg / n
        chord = 2 * radius * math.sin(abs(math.radians(d)) / 2)
        for _ in range(n):
            self.yaw += d / 2
            self.slab(chord, 0.0)
            self.yaw += d / 2
        # joints: a square pad at the end of every curve piece covers the wedge gaps
        self.road.append(self.box(self.x, self.y - T / 2, self.z, [W, T, W * 0.5]))

    def slope(self, length, dh):
        self.slab(length, dh)

    def jump(self, length, dh, gap, drop, kind):
        self.slab(length, dh, into=self.ramps)
        fx, fz = self.fwd()
        # the gap and what lies under it
        gx, gz = self.x + fx * gap / 2, self.z + fz * gap / 2
        floor = self.y - dh - 6.0
        zone = self.box(gx, floor, gz, [W + 30, 4.0, gap + 4])
        zone["kind"] = kind
        self.fail.append(zone)
        if kind == "water":
            self.water.append(self.box(gx, floor + 2.2, gz, [W + 30, 0.4, gap + 4]))
        self.x += fx * gap
        self.z += fz * gap
        self.y += -drop
        self.s += gap
        self.samples.append((self.s, self.x, self.y, self.z, self.yaw, self.speed))
        # landing: a short down-slope pad that starts a little higher, so the wheels meet it
        self.slab(8.0, 0.0)

    def bridge(self, length, width):
        fx, fz = self.fwd()
        cx, cz = self.x + fx * length / 2, self.z + fz * length / 2
        zone = self.box(cx, self.y - 7.0, cz, [W + 40, 4.0, length + 6])
        zone["kind"] = "water"
        self.fail.append(zone)
        self.water.append(self.box(cx, self.y - 4.8, cz, [W + 40, 0.4, length + 6]))
        while length > 0.01:
            piece = min(length, 30.0)
            self.slab(piece, 0.0, width=width)
            length -= piece

    def checkpoint(self):
        fx, fz = self.fwd()
        self.checkpoints.append(self.box(self.x + fx * 1.0, self.y + 2.0, self.z + fz * 1.0,
                                         [W + 2, 4.0, 2.0]))

    def barrier(self, side):
        fx, fz = self.fwd()
        rx, rz = self.right()
        off = side * W / 4
        self.obstacles.append(self.box(self.x + rx * off + fx * 2, self.y + 1.0,
                                       self.z + rz * off + fz * 2, [W / 2 - 0.6, 2.0, 1.2]))
        self.shifts.append((self.s + 2, -side * W / 4))

    def add_crates(self, n):
        fx, fz = self.fwd()
        rx, rz = self.right()
        for i in range(n):
            off = (i - (n - 1) / 2) * 1.6
            c = self.box(self.x + rx * off + fx * 3, self.y + 0.5, self.z + rz * off + fz * 3,
                         [0.9, 0.9, 0.9])
            c["mass"] = 25
            self.crates.append(c)

    def run(self, pieces):
        for p in pieces:
            k = p[0]
            if k == "S":
                self.straight(p[1])
            elif k == "T":
                self.turn(p[1], p[2])
            elif k == "H":
                self.slope(p[1], p[2])
            elif k == "J":
                self.jump(*p[1:])
            elif k == "B":
                self.bridge(p[1], p[2])
            elif k == "CP":
                self.checkpoint()
            elif k == "O":
                self.barrier(p[1])
            elif k == "C":
                self.add_crates(p[1])
            elif k == "V":
                self.speed = p[1]
            else:
                raise ValueError(k)

    def finish(self):
        # the run-in, the finish line, then the crusher on its own pad
        self.straight(16)
        fx, fz = self.fwd()
        rx, rz = self.right()
        finish = self.box(self.x - fx * 6, self.y + 2.0, self.z - fz * 6, [W + 2, 4.0, 2.0])
        # crusher pad and pit: a floor under the stop plate catches what falls through
        cx, cz = self.x + fx * 7, self.z + fz * 7
        self.road.append(self.box(self.x + fx * 1.5, self.y - T / 2, self.z + fz * 1.5, [W, T, 3]))
        self.road.append(self.box(cx, self.y - 6.5, cz, [14, 1, 14]))  # pit floor
        for side in (-1, 1):  # pit walls
            self.road.append(self.box(cx + rx * side * 7.5, self.y - 3.0, cz + rz * side * 7.5,
                                      [1, 8, 14]))
        self.road.append(self.box(cx + fx * 7.5, self.y - 1.0, cz + fz * 7.5, [14, 12, 1],
                                  yaw=self.yaw))
        self.samples.append((self.s + 7, cx, self.y, cz, self.yaw, 25))
        crusher = {
            "position": [round(cx, 3), round(self.y, 3), round(cz, 3)],
            "rotation": [0, round(self.yaw, 3), 0],
            "trigger": {"position": [0, 2.0, 0], "size": [8, 4, 8]},
            "stop": {"position": [0, -0.5, 0], "size": [8, 1, 8]},
            "spawn": {"position": [0, 0, 0]},
            "camera": {"position": [9, 7, -9], "lookAt": [0, 2, 0]},
        }
        return finish, crusher

    def path(self):
        pts = []
        for (s, x, y, z, yaw, sp) in self.samples:
            off = 0.0
            for (so, o) in self.shifts:
                if so - 14 <= s <= so + 5:
                    w = 1.0 if s >= so - 8 else (s - (so - 14)) / 6
                    off = o * w
            a = math.radians(yaw)
            rx, rz = math.cos(a), -math.sin(a)
            pt = {"p": [round(x + rx * off, 3), round(y, 3), round(z + rz * off, 3)]}
            if sp:
                pt["speed"] = sp
            pts.append(pt)
        # drop points closer than 1 m to the one before
        out = [pts[0]]
        for p in pts[1:]:
            a, b = out[-1]["p"], p["p"]
            if math.dist(a, b) > 1.0:
                out.append(p)
        return out

    def level(self, pieces, title):
        self.run(pieces)
        finish, crusher = self.finish()
        xs = [b["position"][0] for b in self.road] + [0]
        zs = [b["position"][2] for b in self.road] + [0]
        ys = [b["position"][1] for b in self.road]
        lo = min(ys) - 14
        cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
        ground = {"position": [round(cx, 3), round(lo, 3), round(cz, 3)],
                  "size": [round(max(xs) - min(xs) + 120, 3), 4.0, round(max(zs) - min(zs) + 120, 3)],
                  "rotation": [0, 0, 0], "kind": "side"}
        return {
            "name": "Level %d" % self.n,
            "title": title,
            "length": round(self.s, 1),
            "timeLimit": 60 + int(self.s / 6),
            "start": {"position": [0, 0.9, 0], "rotation": [0, 0, 0]},
            "road": self.road,
            "ramps": self.ramps,
            "obstacles": self.obstacles,
            "crates": self.crates,
            "water": self.water,
            "checkpoints": self.checkpoints,
            "failZones": [ground] + self.fail,
            "finish": finish,
            "crusher": crusher,
            "path": self.path(),
        }


COURSES = {
    1: ("First Drive", [
        ("S", 50), ("CP",), ("T", 25, 60), ("S", 40), ("CP",),
        ("V", 45), ("H", 10, 1.0), ("H", 10, -1.0), ("V", 0), ("S", 30), ("CP",),
        ("T", -25, 60), ("S", 40)]),
    2: ("Scrap Lane", [
        ("S", 50), ("CP",), ("T", 40, 45), ("S", 30), ("C", 3), ("S", 30), ("CP",),
        ("V", 45), ("H", 12, 1.5), ("H", 12, -1.5), ("V", 0), ("T", -40, 45), ("S", 30), ("CP",),
        ("O", 1), ("S", 40)]),
    3: ("Over the Creek", [
        ("S", 50), ("CP",), ("T", 30, 50), ("S", 40), ("CP",),
        ("V", 50), ("J", 12, 1.2, 4, 0.4, "water"), ("V", 0), ("S", 30), ("CP",),
        ("T", -45, 45), ("O", -1), ("S", 30), ("C", 4), ("S", 40)]),
    4: ("Hill Hop", [
        ("S", 45), ("CP",), ("H", 25, 4), ("S", 20), ("V", 45), ("H", 25, -4), ("V", 0), ("CP",),
        ("T", 60, 40), ("S", 25), ("O", 1), ("S", 25), ("O", -1), ("S", 25), ("CP",),
        ("V", 55), ("J", 12, 1.2, 5, 0.5, "pit"), ("V", 0), ("S", 40), ("CP",),
        ("T", -45, 45), ("S", 40)]),
    5: ("River Bridge", [
        ("S", 45), ("CP",), ("T", -40, 45), ("S", 30), ("CP",),
        ("V", 40), ("B", 50, 6), ("V", 0), ("S", 20), ("CP",),
        ("T", 50, 40), ("C", 4), ("S", 40), ("V", 55), ("J", 12, 1.4, 6, 0.6, "water"), ("V", 0),
        ("S", 40), ("CP",), ("O", 1), ("S", 40)]),
    6: ("Switchbacks", [
        ("S", 40), ("CP",), ("V", 40), ("T", 80, 30), ("S", 20), ("T", -80, 30), ("V", 0), ("CP",),
        ("H", 30, 5), ("S", 20), ("V", 45), ("H", 30, -5), ("V", 0), ("CP",),
        ("O", -1), ("S", 25), ("O", 1), ("S", 25), ("V", 55), ("J", 12, 1.4, 6, 0.6, "pit"),
        ("V", 0), ("S", 30), ("CP",), ("T", 45, 40), ("C", 5), ("S", 40)]),
    7: ("Long Haul", [
        ("S", 60), ("CP",), ("T", 30, 60), ("S", 60), ("CP",), ("V", 40), ("B", 60, 5.5), ("V", 0),
        ("S", 30), ("CP",), ("T", -60, 40), ("S", 30), ("V", 55),
        ("J", 14, 1.5, 6, 0.6, "water"), ("V", 0), ("S", 30), ("CP",),
        ("O", 1), ("S", 25), ("O", -1), ("S", 25), ("C", 4), ("S", 30), ("CP",),
        ("T", 40, 50), ("S", 40)]),
    8: ("Canyon Run", [
        ("S", 50), ("CP",), ("H", 30, 5), ("V", 55), ("J", 12, 1.4, 7, 1.0, "pit"), ("V", 0),
        ("S", 30), ("CP",), ("V", 40), ("T", -70, 35), ("S", 20), ("T", 70, 35), ("V", 0),
        ("CP",), ("V", 40), ("B", 45, 5.5), ("V", 0), ("S", 20), ("H", 30, -4), ("CP",),
        ("O", -1), ("S", 20), ("O", 1), ("S", 20), ("O", -1), ("S", 25), ("CP",),
        ("V", 55), ("J", 12, 1.4, 6, 0.6, "water"), ("V", 0), ("S", 40)]),
    9: ("Junkyard Gauntlet", [
        ("S", 50), ("CP",), ("C", 4), ("S", 30), ("T", 50, 40), ("S", 30), ("CP",),
        ("V", 40), ("B", 60, 5), ("V", 0), ("S", 20), ("CP",),
        ("H", 35, 6), ("V", 55), ("J", 12, 1.4, 7, 1.0, "pit"), ("V", 0), ("S", 30),
        ("V", 40), ("T", -80, 32), ("S", 15), ("T", 80, 32), ("V", 0), ("CP",),
        ("O", 1), ("S", 20), ("O", -1), ("S", 20), ("C", 5), ("S", 25), ("CP",),
        ("V", 55), ("J", 12, 1.4, 7, 0.8, "water"), ("V", 0), ("S", 30), ("H", 30, -5),
        ("S", 30)]),
    10: ("Crusher Mountain", [
        ("S", 50), ("CP",), ("H", 40, 7), ("V", 40), ("T", 70, 35), ("V", 0), ("S", 30),
        ("V", 55), ("J", 12, 1.4, 7, 1.0, "pit"), ("V", 0), ("S", 25), ("CP",),
        ("V", 40), ("B", 70, 5), ("V", 0), ("S", 20), ("CP",),
        ("V", 40), ("T", -90, 32), ("S", 15), ("T", 90, 32), ("V", 0), ("CP",),
        ("O", -1), ("S", 20), ("O", 1), ("S", 20), ("O", -1), ("S", 20), ("C", 6), ("S", 25),
        ("CP",), ("V", 55), ("J", 14, 1.5, 8, 1.0, "water"), ("V", 0), ("S", 30), ("CP",),
        ("V", 45), ("H", 40, -7), ("V", 0), ("T", 40, 50), ("S", 40)]),
}


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Levels")
    os.makedirs(out, exist_ok=True)
    for n, (title, pieces) in COURSES.items():
        lv = Course(n).level(pieces, title)
        with open(os.path.join(out, "Level %d.json" % n), "w") as f:
            json.dump(lv, f, indent=1)
            f.write("\n")
        print("Level %d: %s, %.0f m, %d checkpoints" % (n, title, lv["length"], len(lv["checkpoints"])))


if __name__ == "__main__":
    main()
