#!/usr/bin/env python3
"""Writes the item catalogue templates assets/Data/StageDatas.json, VehicleDatas.json,
WheelDatas.json and PaintDatas.json from the game's own content.

- Stages: two stages of five levels, one entry per level file in assets/Levels, each with one
  mission whose coin reward is the level's base payout (50 per level number + 450).
- Vehicles: one entry per garage vehicle (assets/Data/Vehicles.json), in garage order, with the
  four stats drawn from the garage's speed track and the vehicle template, and its wheel, paint
  and glass parts. Only the first vehicle starts owned.
- Wheels: a handful of wheel kinds; each vehicle names the kind that suits it.
- Paints: one per vehicle, the colour of its template's body ("paint"), named after the colour;
  a vehicle's paint part names it, so the catalogue and the drawn body agree.
"""
import json
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

# Colour names and the body colour each vehicle template is drawn with.
PAINTS = {
    "Rustbucket": ("Rust Orange", (0.78, 0.38, 0.14)),
    "Dune Hopper": ("Sand Yellow", (0.92, 0.74, 0.32)),
    "Pickup Pete": ("Workshop Blue", (0.16, 0.42, 0.85)),
    "Street Bolt": ("Racing Red", (0.88, 0.1, 0.12)),
    "Ironhide": ("Army Olive", (0.36, 0.44, 0.22)),
    "Gift Racer": ("Ribbon Pink", (0.9, 0.2, 0.62)),
    "Party Van": ("Disco Purple", (0.56, 0.26, 0.84)),
    "Golden Cab": ("Taxi Gold", (0.96, 0.76, 0.12)),
    "Monster Mash": ("Slime Green", (0.46, 0.82, 0.14)),
    "Rocket Sled": ("Jet Cyan", (0.08, 0.72, 0.82)),
    "Thunder Truck": ("Storm Orange", (0.96, 0.5, 0.04)),
}

WHEELS = ["Street", "Sport", "Off-Road", "Monster", "Heavy Duty"]
WHEEL_OF = {
    "Rustbucket": "Street", "Dune Hopper": "Off-Road", "Pickup Pete": "Street",
    "Street Bolt": "Sport", "Ironhide": "Heavy Duty", "Gift Racer": "Sport",
    "Party Van": "Street", "Golden Cab": "Street", "Monster Mash": "Monster",
    "Rocket Sled": "Sport", "Thunder Truck": "Heavy Duty",
}

# Garage buy kind -> (unlock kind, purchase currency).
BUY = {
    "Free": ("Level", "Soft"),
    "Coins": ("Soft", "Soft"),
    "Ads": ("Ad", "Ad"),
    "Gift": ("Other", "Other"),
    "None": ("Level", "Soft"),
}


def to_id(name):
    return re.sub(r"[ -]", "_", name.lower())


def write(name, data):
    with open(os.path.join(ROOT, "Data", name + ".json"), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def stat(stat_id, name, base, top, levels, price_base, price_step):
    return {"id": stat_id, "name": name, "maxLevel": levels, "valueBase": base,
            "valueMax": top, "priceBase": price_base, "priceStep": price_step}


def stages():
    levels = []
    for file in os.listdir(os.path.join(ROOT, "Levels")):
        with open(os.path.join(ROOT, "Levels", file)) as f:
            level = json.load(f)
        levels.append(level["name"])
    levels.sort(key=lambda n: int(n.split()[-1]))
    stage_list = []
    per_stage = 5
    for s in range(0, len(levels), per_stage):
        number = s // per_stage + 1
        entries = []
        for p, name in enumerate(levels[s:s + per_stage]):
            index = s + p
            entries.append({
                "name": name, "id": to_id(name), "index": index,
                "description": "BOOMB %03d" % (p + 1), "mode": "Destroy", "prefab": name,
                "isUnlocked": index == 0,
                "missions": [{
                    "name": "Feed the crusher", "id": "feed_the_crusher", "target": 1,
                    "rewards": [{"name": "Coins", "type": "Soft", "value": 50 * index + 450},
                                {"name": "Level", "type": "Level", "value": 100}],
                }],
            })
        stage_list.append({"name": "STAGE %d" % number, "id": "stage_%d" % number,
                           "index": number - 1, "isUnlocked": number == 1,
                           "isOwner": number == 1, "levels": entries})
    return {"list": stage_list}


def vehicles():
    with open(os.path.join(ROOT, "Data", "Vehicles.json")) as f:
        garage = json.load(f)["vehicle"]
    entries = []
    for i, v in enumerate(garage):
        name = v["vehicles"]
        with open(os.path.join(ROOT, "Vehicles", name + ".json")) as f:
            tpl = json.load(f)
        unlock, currency = BUY[v["buyType"]]
        speed = [u["number"] for u in v["maxSpeed"]["upgrades"]]
        prices = [u["coinsUpgrade"] for u in v["maxSpeed"]["upgrades"]]
        levels = len(speed) - 1
        mass = tpl["chassis"]["mass"]
        accel = round(tpl["engine"]["force"] / mass, 2)
        grip = tpl.get("suspension", {}).get("friction", 2.0)
        boost = tpl.get("boost", {}).get("capacity", 100)
        step = prices[2] - prices[1] if levels > 1 else 100
        star = min(5, max(1, i // 3 + 1))
        entries.append({
            "name": name, "id": to_id(name), "index": i, "star": star,
            "prefab": name, "thumbnail": v["SpriteVehicle"],
            "isPublish": v["buyType"] != "None",
            "unlock": unlock, "currencyType": currency,
            "price": v["price"] if v["buyType"] == "Coins" else (1 if v["buyType"] == "Ads" else 0),
            "isUnlocked": i == 0, "isOwner": i == 0, "isOwnerBy": "Level" if i == 0 else "Soft",
            "upgrade": [
                stat("top_speed", "Top Speed", speed[0], speed[-1], levels, prices[1], step),
                stat("acceleration", "Acceleration", accel, round(accel * 1.2, 2), levels,
                     prices[1], step),
                stat("handling", "Handling", round(grip * 20, 1), round(grip * 24, 1), levels,
                     prices[1], step),
                stat("nitro", "Nitro", boost, round(boost * 1.25), levels, prices[1], step),
            ],
            "specialList": [
                {"id": "wheel", "prefabName": WHEEL_OF[name]},
                {"id": "paint", "prefabName": PAINTS[name][0]},
                {"id": "glass", "prefabName": "Clear"},
            ],
        })
    return {"totalUnlock": 1, "list": entries}


def paint_colour(name):
    path = os.path.join(ROOT, "Vehicles", name + ".json")
    with open(path) as f:
        tpl = json.load(f)
    return tpl.get("paint", list(PAINTS[name][1]))


def wheels():
    return {"list": [{"name": w, "id": to_id(w), "index": i, "prefab": "Wheel " + w,
                      "isUnlocked": i == 0, "isOwner": i == 0, "isSelected": i == 0,
                      "price": (2 * i + 1) * 250, "currencyType": "Level" if i % 2 else "Soft"}
                     for i, w in enumerate(WHEELS)]}


def paints():
    entries = []
    for i, (vehicle, (name, _)) in enumerate(PAINTS.items()):
        colour = [round(c, 3) for c in paint_colour(vehicle)] + [1]
        entries.append({"name": name, "id": to_id(name), "index": i, "color": colour,
                        "material": "Body", "isUnlocked": i == 0, "isOwner": i == 0,
                        "isSelected": i == 0, "price": (2 * i + 1) * 100})
    return {"list": entries}


def main():
    write("StageDatas", stages())
    write("VehicleDatas", vehicles())
    write("WheelDatas", wheels())
    write("PaintDatas", paints())


if __name__ == "__main__":
    main()
