#!/usr/bin/env python3
"""Writes assets/Crushers/<Name>.json: the six crusher models as box trees.

Layout every model keeps (the crusher switches these plates' colliders off when the vehicle
drops): child 0 is the frame; the frame's children 1 and 2 each hold, as their child 1, a plate.
"""
import json
import os

STEEL = [0.45, 0.47, 0.5]
GOLD = [0.95, 0.75, 0.2]


def box(name, pos, size, color, collider=False, children=None):
    n = {"name": name, "position": pos, "box": {"size": size, "color": color}}
    if collider:
        n["collider"] = True
    if children:
        n["children"] = children
    return n


def side(name, x, color, accent, kind):
    if kind == "jaw":
        teeth = box("Teeth", [0, 2.2, 0], [0.6, 0.6, 5.0], accent)
        plate = box("Plate", [0, 1.2, 0], [0.4, 2.4, 6.0], color, collider=True)
    elif kind == "press":
        teeth = box("Column", [0, 3.0, 0], [0.8, 6.0, 0.8], accent)
        plate = box("Plate", [0, 1.0, 0], [0.4, 2.0, 6.0], color, collider=True)
    else:
        teeth = box("Roller", [0, 1.0, 0], [1.2, 1.2, 5.5], accent)
        plate = box("Plate", [0, 0.6, 0], [0.4, 1.2, 6.0], color, collider=True)
    return {"name": name, "position": [x, 0, 0], "children": [teeth, plate]}


def model(name, kind, gold):
    color = GOLD if gold else STEEL
    accent = [0.8, 0.2, 0.15] if not gold else [1.0, 0.9, 0.5]
    top = {"jaw": box("Head", [0, 5.2, 0], [6.5, 0.6, 6.5], color),
           "press": box("Press Plate", [0, 4.8, 0], [5.5, 0.8, 5.5], color),
           "grinder": box("Hopper", [0, 4.0, 0], [6.5, 0.4, 6.5], color)}[kind]
    frame = {"name": "Frame", "position": [0, 0, 0], "children": [
        box("Base", [0, -0.6, 0], [7.0, 0.4, 7.0], color, children=[top]),
        side("Left", -3.1, color, accent, kind),
        side("Right", 3.1, color, accent, kind),
    ]}
    if gold:
        frame["children"].append(box("Crown", [0, 6.0, 0], [2.0, 0.8, 2.0], GOLD))
    return {"name": name, "children": [frame]}


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Crushers")
    os.makedirs(out, exist_ok=True)
    for base, kind in (("Jaw Breaker", "jaw"), ("Steel Press", "press"), ("Grinder King", "grinder")):
        for gold in (False, True):
            name = base + (" Gold" if gold else "")
            with open(os.path.join(out, name + ".json"), "w") as f:
                json.dump(model(name, kind, gold), f, indent=1)
                f.write("\n")
    print("6 crusher models")


if __name__ == "__main__":
    main()
