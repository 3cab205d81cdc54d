#!/usr/bin/env python3
"""Writes assets/Vehicles/<Name>.json, one template per catalogue vehicle.

Each vehicle is described by a few traits (body size, mass, engine, grip, suspension, wheels,
boost); the script lays out the wheels, the detachable parts, the dentable panels and one armour
set per health upgrade level on that body.
"""
import json
import os

# name: (chassis w, h, l), mass, engine force, grip, stiffness, travel, wheel radius, wheel count,
#       steer angle, steer speed, boost (capacity, drain, force factor), armour levels, roll
VEHICLES = {
    "Rustbucket":    ((1.8, 0.6, 3.8), 1100, 5200, 2.0, 30, 0.20, 0.36, 4, 32, 180, (100, 25, 2.0), 3, 0.10),
    "Dune Hopper":   ((1.7, 0.5, 3.4), 800, 4400, 1.8, 22, 0.32, 0.42, 4, 34, 200, (100, 25, 2.0), 3, 0.12),
    "Pickup Pete":   ((2.0, 0.8, 4.8), 1500, 7500, 2.0, 32, 0.22, 0.40, 4, 30, 160, (100, 25, 2.0), 3, 0.08),
    "Street Bolt":   ((1.8, 0.45, 4.0), 950, 6000, 2.4, 40, 0.15, 0.34, 4, 30, 240, (100, 30, 2.2), 3, 0.10),
    "Ironhide":      ((2.2, 1.0, 4.6), 2400, 12500, 2.1, 36, 0.20, 0.45, 4, 28, 140, (80, 25, 1.8), 3, 0.06),
    "Gift Racer":    ((1.8, 0.45, 4.1), 900, 6200, 2.4, 40, 0.15, 0.34, 4, 30, 240, (110, 25, 2.2), 3, 0.10),
    "Party Van":     ((2.0, 1.3, 4.6), 1800, 9000, 2.0, 34, 0.20, 0.40, 4, 28, 150, (100, 25, 2.0), 3, 0.04),
    "Golden Cab":    ((1.9, 0.7, 4.4), 1250, 6500, 2.1, 32, 0.20, 0.37, 4, 31, 180, (100, 25, 2.0), 3, 0.08),
    "Monster Mash":  ((2.3, 0.9, 4.4), 2600, 14000, 2.2, 26, 0.40, 0.75, 4, 30, 150, (100, 25, 2.0), 3, 0.05),
    "Rocket Sled":   ((1.6, 0.5, 4.2), 850, 7000, 2.3, 42, 0.14, 0.33, 4, 26, 220, (160, 20, 2.6), 2, 0.10),
    "Thunder Truck": ((2.4, 1.2, 5.6), 3000, 17000, 2.2, 36, 0.22, 0.50, 6, 26, 130, (100, 25, 1.8), 4, 0.05),
}

# The body's paint, red, green, blue from 0 to 1.
PAINT = {
    "Rustbucket": (0.78, 0.38, 0.14),
    "Dune Hopper": (0.92, 0.74, 0.32),
    "Pickup Pete": (0.16, 0.42, 0.85),
    "Street Bolt": (0.88, 0.1, 0.12),
    "Ironhide": (0.36, 0.44, 0.22),
    "Gift Racer": (0.9, 0.2, 0.62),
    "Party Van": (0.56, 0.26, 0.84),
    "Golden Cab": (0.96, 0.76, 0.12),
    "Monster Mash": (0.46, 0.82, 0.14),
    "Rocket Sled": (0.08, 0.72, 0.82),
    "Thunder Truck": (0.96, 0.5, 0.04),
}


def r3(v):
    return [round(x, 3) for x in v]


def template(name, t):
    (w, h, l), mass, force, grip, stiff, travel, radius, count, steer, steer_speed, boost, levels, roll = t
    cy = 0.25  # the body box sits a little above the centre of mass: steadier in the air
    mount_y = cy - h / 2 + 0.05
    wx = w / 2 - 0.12
    axles = [l / 2 - 0.75, -(l / 2 - 0.75)]
    if count == 6:
        axles = [l / 2 - 0.8, -(l / 2 - 1.9), -(l / 2 - 0.7)]
    wheels = []
    labels = ["Front", "Middle", "Rear"] if count == 6 else ["Front", "Rear"]
    for i, z in enumerate(axles):
        for side, sx in (("Left", -wx), ("Right", wx)):
            wheels.append({
                "name": "Wheel %s %s" % (labels[i], side),
                "position": r3([sx, mount_y, z]),
                "radius": radius,
                "width": 0.3 if radius < 0.5 else 0.5,
                "mass": round(12 + radius * 40, 1),
                "steer": i == 0,
                "drive": True if name in ("Monster Mash", "Thunder Truck", "Ironhide", "Dune Hopper") else i == len(axles) - 1,
                "handbrake": i == len(axles) - 1,
            })
    top = cy + h / 2
    parts = [
        {"name": "Hood", "position": r3([0, top + 0.05, l / 2 - 0.7]), "size": r3([w * 0.9, 0.08, 1.2]), "mass": 12},
        {"name": "Trunk Lid", "position": r3([0, top + 0.05, -(l / 2 - 0.5)]), "size": r3([w * 0.9, 0.08, 0.8]), "mass": 10},
        {"name": "Door Left", "position": r3([-(w / 2 + 0.04), cy, 0.2]), "size": r3([0.06, h * 0.8, 1.1]), "mass": 15},
        {"name": "Door Right", "position": r3([w / 2 + 0.04, cy, 0.2]), "size": r3([0.06, h * 0.8, 1.1]), "mass": 15},
        {"name": "Bumper Front", "position": r3([0, cy - h / 2 + 0.15, l / 2 + 0.08]), "size": r3([w, 0.25, 0.14]), "mass": 8},
        {"name": "Bumper Rear", "position": r3([0, cy - h / 2 + 0.15, -(l / 2 + 0.08)]), "size": r3([w, 0.25, 0.14]), "mass": 8},
    ]
    meshes = [
        {"name": "Body", "position": r3([0, cy, 0]), "size": r3([w, h, l])},
        {"name": "Cabin", "position": r3([0, top + 0.3, -0.2]), "size": r3([w * 0.8, 0.6, l * 0.45])},
    ]
    armour = []
    for k in range(1, levels + 1):
        pieces = [
            {"name": "Plate Front %d" % k, "position": r3([0, cy, l / 2 + 0.2]), "size": r3([w * 0.95, h * 0.6, 0.1]), "mass": 6 + 2 * k},
            {"name": "Plate Rear %d" % k, "position": r3([0, cy, -(l / 2 + 0.2)]), "size": r3([w * 0.95, h * 0.6, 0.1]), "mass": 6 + 2 * k},
        ]
        if k >= 2:
            pieces += [
                {"name": "Plate Left %d" % k, "position": r3([-(w / 2 + 0.12), cy, 0]), "size": r3([0.08, h * 0.7, l * 0.6]), "mass": 8 + 2 * k},
                {"name": "Plate Right %d" % k, "position": r3([w / 2 + 0.12, cy, 0]), "size": r3([0.08, h * 0.7, l * 0.6]), "mass": 8 + 2 * k},
            ]
        if k >= 3:
            pieces.append({"name": "Roof Cage %d" % k, "position": r3([0, top + 0.65, -0.2]), "size": r3([w * 0.85, 0.1, l * 0.5]), "mass": 10 + 2 * k})
        if k >= 4:
            pieces.append({"name": "Ram %d" % k, "position": r3([0, cy - h / 2 + 0.2, l / 2 + 0.35]), "size": r3([w * 1.05, 0.3, 0.2]), "mass": 20})
        armour.append({"name": "Armour %d" % k, "pieces": pieces})
    cap, drain, boost_force = boost
    return {
        "name": name,
        "paint": list(PAINT[name]),
        "chassis": {"size": r3([w, h, l]), "center": r3([0, cy, 0]), "mass": mass,
                    "linearDrag": 0.05, "angularDrag": 0.3},
        "wheels": wheels,
        "suspension": {"restLength": round(0.25 + travel * 0.5, 3), "travel": travel, "stiffness": stiff,
                       "compression": 2.4, "relaxation": 3.0, "friction": grip, "rollInfluence": roll},
        "engine": {"force": force, "reverseForce": round(force * 0.5), "reverseTopSpeed": 25,
                   "rollingResistance": round(mass * 0.12)},
        "brakes": {"force": round(mass * 7.5), "handbrake": round(mass * 10)},
        "steering": {"maxAngle": steer, "highSpeedFactor": 0.4, "speed": steer_speed},
        "topSpeed": 100,
        "boost": {"capacity": cap, "drain": drain, "refill": 10, "topSpeedFactor": 1.5, "forceFactor": boost_force},
        "parts": parts,
        "meshes": meshes,
        "armour": armour,
        "deformation": {"radius": 0.6, "perImpulse": 0.00002, "max": 0.25},
    }


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "Vehicles")
    os.makedirs(out, exist_ok=True)
    for name, t in VEHICLES.items():
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump(template(name, t), f, indent=1)
            f.write("\n")
    print("%d vehicle templates" % len(VEHICLES))


if __name__ == "__main__":
    main()
