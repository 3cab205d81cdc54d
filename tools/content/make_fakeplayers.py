#!/usr/bin/env python3
"""Writes the fake players' content: assets/nickname.txt (the name list), the flag pictures in
assets/Sprites/Flags (copied from Debian's famfamfam-flag-png, public domain; its licence text goes
beside them) and assets/FakePlayerDataManager.json (the per-country flags and the fallback ones).
"""
import json
import os
import shutil

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
SOURCE = "/usr/share/flags/countries/16x11"
LICENCE = "/usr/share/doc/famfamfam-flag-png/copyright"

COUNTRIES = {
    "us": "United States", "gb": "United Kingdom", "de": "Germany", "fr": "France",
    "es": "Spain", "it": "Italy", "br": "Brazil", "mx": "Mexico", "ar": "Argentina",
    "ca": "Canada", "jp": "Japan", "kr": "South Korea", "cn": "China", "in": "India",
    "ru": "Russia", "ua": "Ukraine", "pl": "Poland", "tr": "Turkey", "se": "Sweden",
    "no": "Norway", "fi": "Finland", "nl": "Netherlands", "be": "Belgium", "pt": "Portugal",
    "au": "Australia", "nz": "New Zealand", "za": "South Africa", "eg": "Egypt",
    "ng": "Nigeria", "id": "Indonesia", "vn": "Vietnam", "th": "Thailand", "ph": "Philippines",
    "my": "Malaysia", "sa": "Saudi Arabia", "ae": "United Arab Emirates", "cz": "Czech Republic",
    "gr": "Greece", "ie": "Ireland", "cl": "Chile",
}

# Region flags no country code names: the fallbacks for players without a known country.
DEFAULTS = ["europeanunion", "england", "scotland", "wales"]

NAMES = [
    ("JakeTheBrake", "us"), ("DustyRoads", "us"), ("Maverick_77", "us"),
    ("OllieSkid", "gb"), ("ScrapBaron", "gb"), ("Lukas.Schrott", "de"), ("Fritz_GT", "de"),
    ("Mael_Turbo", "fr"), ("LaCasse", "fr"), ("Javi_Derrape", "es"), ("Lucia97", "es"),
    ("Marco_Pistone", "it"), ("Giulia.Rossi", "it"), ("Thiago_Motor", "br"),
    ("BiaAcelera", "br"), ("ElCharro", "mx"), ("Valen_Drift", "mx"), ("Tomi_Fierro", "ar"),
    ("MapleWrecker", "ca"), ("NorthernNitro", "ca"), ("Sakura_92", "jp"), ("Kenji.Speed", "jp"),
    ("MinjunRacer", "kr"), ("Haneul_K", "kr"), ("LiWei888", "cn"), ("XiaoLong", "cn"),
    ("Arjun_Rush", "in"), ("PriyaGears", "in"), ("Dimitri_Z", "ru"), ("Sasha_Bolt", "ru"),
    ("Oksana_UA", "ua"), ("Kuba_Zlom", "pl"), ("Ola.Gaz", "pl"), ("Emre_Hiz", "tr"),
    ("Elif_Kaza", "tr"), ("Lasse_Krock", "se"), ("FjordFury", "no"), ("Aino_Rally", "fi"),
    ("DaanSloop", "nl"), ("Femke_Vroom", "nl"), ("WaffleWheels", "be"), ("Rui_Sucata", "pt"),
    ("OutbackOzzie", "au"), ("Kiwi_Crash", "nz"), ("Thabo_Torque", "za"), ("NileNomad", "eg"),
    ("Chidi_Revs", "ng"), ("Budi_Gas", "id"), ("Linh_Pham", "vn"), ("Somchai_TT", "th"),
    ("Migs_Tambay", "ph"), ("Aiman_Laju", "my"), ("Faisal_Dunes", "sa"), ("Omar.Falcon", "ae"),
    ("Jirka_Vrak", "cz"), ("Nikos_Skouria", "gr"), ("SeanTheSmash", "ie"), ("Pancho_CL", "cl"),
    ("CrushQueen", "us"), ("Rusty_Nails", "gb"),
]


def main():
    flags = os.path.join(ROOT, "Sprites", "Flags")
    os.makedirs(flags, exist_ok=True)
    for code in list(COUNTRIES) + DEFAULTS:
        shutil.copyfile(os.path.join(SOURCE, code + ".png"), os.path.join(flags, code + ".png"))
    shutil.copyfile(LICENCE, os.path.join(flags, "LICENSE"))
    with open(os.path.join(ROOT, "FakePlayerDataManager.json"), "w") as f:
        json.dump({"flags": ["Flags/" + c for c in sorted(COUNTRIES)],
                   "flagDefaults": ["Flags/" + c for c in DEFAULTS]}, f, indent=1)
        f.write("\n")
    items = [{"name": n, "country": COUNTRIES[c], "countryCode": c, "ipAddress": ""}
             for n, c in NAMES]
    with open(os.path.join(ROOT, "nickname.txt"), "w") as f:
        json.dump({"items": items}, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
