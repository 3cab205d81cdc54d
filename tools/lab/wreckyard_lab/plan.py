"""The plan of a lab run: the matrix file, the players, and one plain command line per playthrough.

A player is a seed and what a real player varies (the vehicle the bot keeps, whether it shops,
the ad networks' fill and latency). Every player plays under every variant, so variants are
compared on the same players. Run i is player i // V under variant i % V.
"""

import json
import random
import shlex
import shutil
from dataclasses import dataclass, field
from pathlib import Path

PLAN_VERSION = 1

# What a player varies when the matrix does not say.
DEFAULT_VARY = {
    "vehicles": None,  # None: half keep their own choices (-1), half one catalogue vehicle each
    "shop": 0.75,  # share of players who shop between levels
    "fill_rate": [0.7, 1.0],  # both ad networks, drawn uniformly
    "latency_s": [0.2, 1.5],
}
VARIANT_KEYS = {"name", "description", "settings", "remote_config", "assets"}
MATRIX_KEYS = {"vary", "settings", "variants"}


class MatrixError(Exception):
    """A matrix file that cannot be used; the text names the file and the place."""


@dataclass
class Variant:
    name: str
    description: str = ""
    settings: dict = field(default_factory=dict)
    remote_config: dict = field(default_factory=dict)
    assets: str = ""  # a folder whose files replace the shipped assets' files


@dataclass
class Matrix:
    vary: dict
    settings: dict
    variants: list


def _load_json_with_place(path):
    text = Path(path).read_text(encoding="utf-8")
    try:
        return json.loads(text)
    except json.JSONDecodeError as e:
        raise MatrixError(f"{path}: line {e.lineno}, column {e.colno}: {e.msg}")


def _number_range(value, where):
    if (
        isinstance(value, list)
        and len(value) == 2
        and all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in value)
        and value[0] <= value[1]
    ):
        return [float(value[0]), float(value[1])]
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return [float(value), float(value)]
    raise MatrixError(f"{where} must be a number or [low, high] with low <= high")


def parse_matrix(path, vehicle_count):
    """Reads and checks a matrix file; raises MatrixError naming the file and what is wrong."""
    doc = _load_json_with_place(path)
    base = Path(path).resolve().parent
    if not isinstance(doc, dict):
        raise MatrixError(f"{path}: the matrix must be a JSON object")
    unknown = set(doc) - MATRIX_KEYS
    if unknown:
        raise MatrixError(f"{path}: unknown key {sorted(unknown)[0]!r} (known: {', '.join(sorted(MATRIX_KEYS))})")
    vary = dict(DEFAULT_VARY)
    given = doc.get("vary", {})
    if not isinstance(given, dict):
        raise MatrixError(f"{path}: vary must be an object")
    for key, value in given.items():
        where = f"{path}: vary.{key}"
        if key == "vehicles":
            if not (isinstance(value, list) and value and all(isinstance(v, int) and not isinstance(v, bool) for v in value)):
                raise MatrixError(f"{where} must be a list of vehicle numbers (-1: the player's own choices)")
            bad = [v for v in value if v < -1 or v >= vehicle_count]
            if bad:
                raise MatrixError(f"{where}: {bad[0]} is no vehicle (0 to {vehicle_count - 1}, or -1)")
            vary[key] = value
        elif key == "shop":
            if isinstance(value, bool):
                value = 1.0 if value else 0.0
            if not (isinstance(value, (int, float)) and 0 <= value <= 1):
                raise MatrixError(f"{where} must be a share from 0 to 1 (or true / false)")
            vary[key] = float(value)
        elif key in ("fill_rate", "latency_s"):
            r = _number_range(value, where)
            if key == "fill_rate" and not (0 <= r[0] and r[1] <= 1):
                raise MatrixError(f"{where} must lie within 0 to 1")
            if key == "latency_s" and r[0] < 0:
                raise MatrixError(f"{where} cannot be negative")
            vary[key] = r
        else:
            raise MatrixError(f"{where}: unknown key (known: {', '.join(DEFAULT_VARY)})")
    settings = doc.get("settings", {})
    if not isinstance(settings, dict):
        raise MatrixError(f"{path}: settings must be an object")
    raw = doc.get("variants")
    if raw is None:
        raw = [{"name": "default"}]
    if not isinstance(raw, list) or not raw:
        raise MatrixError(f"{path}: variants must be a non-empty list")
    variants = []
    for i, v in enumerate(raw):
        where = f"{path}: variants[{i}]"
        if not isinstance(v, dict):
            raise MatrixError(f"{where} must be an object")
        unknown = set(v) - VARIANT_KEYS
        if unknown:
            raise MatrixError(f"{where}: unknown key {sorted(unknown)[0]!r} (known: {', '.join(sorted(VARIANT_KEYS))})")
        name = v.get("name")
        if not isinstance(name, str) or not name or not all(c.isalnum() or c in "-_." for c in name):
            raise MatrixError(f"{where}: name must be a non-empty word of letters, digits, '-', '_' or '.'")
        if any(o.name == name for o in variants):
            raise MatrixError(f"{where}: the name {name!r} is used twice")
        for key in ("settings", "remote_config"):
            if not isinstance(v.get(key, {}), dict):
                raise MatrixError(f"{where}.{key} must be an object")
        assets = v.get("assets", "")
        if assets:
            if not isinstance(assets, str):
                raise MatrixError(f"{where}.assets must be a folder name")
            folder = (base / assets).resolve()
            if not folder.is_dir():
                raise MatrixError(f"{where}.assets: no folder {folder}")
            assets = str(folder)
        variants.append(
            Variant(
                name=name,
                description=str(v.get("description", "")),
                settings=v.get("settings", {}),
                remote_config=v.get("remote_config", {}),
                assets=assets,
            )
        )
    return Matrix(vary=vary, settings=settings, variants=variants)


def default_matrix():
    return Matrix(vary=dict(DEFAULT_VARY), settings={}, variants=[Variant(name="default")])


def deep_merge(base, overlay):
    """Objects merge key by key at every depth; anything else replaces, as the game's layers do."""
    out = dict(base)
    for k, v in overlay.items():
        if isinstance(v, dict) and isinstance(out.get(k), dict):
            out[k] = deep_merge(out[k], v)
        else:
            out[k] = v
    return out


def draw_player(lab_seed, player, vary, vehicle_count):
    """What player number `player` varies; the same for the same lab seed wherever it is drawn."""
    rng = random.Random(f"wreckyard-lab:{lab_seed}:{player}")
    if vary["vehicles"] is None:
        vehicle = -1 if rng.random() < 0.5 else rng.randrange(vehicle_count)
    else:
        vehicle = rng.choice(vary["vehicles"])
    shop = rng.random() < vary["shop"]
    fill = round(rng.uniform(*vary["fill_rate"]), 3)
    latency = round(rng.uniform(*vary["latency_s"]), 3)
    return {
        "seed": lab_seed + player,
        "bot": {"vehicle": vehicle, "shop": shop},
        "sdk": {
            "admob": {"fill_rate": fill, "latency_s": latency},
            "ironsource": {"fill_rate": fill, "latency_s": latency},
        },
    }


def _remote_values(value):
    # The remote template holds every value as text, the way the service hands them out.
    if isinstance(value, bool):
        return "true" if value else "false"
    return value if isinstance(value, str) else json.dumps(value)


def run_command(run_dir, game, assets, levels, seed, timeout_s, max_game_s):
    """The one shell line that plays a playthrough into run_dir and leaves its exit code there.
    It starts from a fresh data folder: the bot carries on from stored progress, and a line run
    again after an interruption must play the whole playthrough."""
    q = shlex.quote
    return (
        f"cd {q(str(run_dir))} && rm -rf data && WY_ASSETS={q(str(assets))} timeout -k 5 {timeout_s} {q(str(game))}"
        f" --headless --autoplay --levels {levels[0]}-{levels[1]} --seed {seed}"
        f" --data-dir data --settings settings.json --summary summary.json --events events.jsonl"
        f" --max-game-seconds {max_game_s} --log-level info 2> log.txt; echo $? > exit"
    )


def build_plan(matrix, runs, levels, out, game, assets, lab_seed, timeout_s, vehicle_count):
    """The plan as one JSON-ready object; nothing is written."""
    out = Path(out).resolve()
    nvar = len(matrix.variants)
    count = levels[1] - levels[0] + 1
    # The bot gives a level up after 240 s of game time and tries once more.
    max_game_s = 600 * count
    plan_runs = []
    for i in range(runs):
        player, v = divmod(i, nvar)
        variant = matrix.variants[v]
        drawn = draw_player(lab_seed, player, matrix.vary, vehicle_count)
        seed = drawn.pop("seed")
        settings = deep_merge(deep_merge(drawn, matrix.settings), variant.settings)
        if variant.remote_config:
            settings = deep_merge(
                settings, {"sdk": {"firebase": {"remote_config": str(out / "variants" / variant.name / "remote_config.json")}}}
            )
        variant_assets = out / "variants" / variant.name / "assets" if variant.assets else Path(assets)
        run_id = f"{variant.name}-{player:05d}"
        run_dir = out / "runs" / variant.name / f"{player:05d}"
        bot = settings.get("bot", {})
        ads = settings.get("sdk", {}).get("ironsource", {})
        plan_runs.append(
            {
                "id": run_id,
                "variant": variant.name,
                "player": player,
                "seed": seed,
                "vehicle": bot.get("vehicle", -1),
                "shop": bool(bot.get("shop", True)),
                "fill_rate": ads.get("fill_rate"),
                "latency_s": ads.get("latency_s"),
                "dir": str(run_dir),
                "settings": settings,
                "command": run_command(run_dir, game, variant_assets, levels, seed, timeout_s, max_game_s),
            }
        )
    return {
        "version": PLAN_VERSION,
        "levels": list(levels),
        "lab_seed": lab_seed,
        "timeout_s": timeout_s,
        "game": str(game),
        "assets": str(assets),
        "variants": [
            {
                "name": v.name,
                "description": v.description,
                "settings": v.settings,
                "remote_config": v.remote_config,
                "assets": v.assets,
            }
            for v in matrix.variants
        ],
        "vary": matrix.vary,
        "runs": plan_runs,
    }


def write_plan(plan, out):
    """Writes plan.json, commands.txt, the variants' files and every run's settings under out."""
    out = Path(out)
    for v in plan["variants"]:
        vdir = out / "variants" / v["name"]
        vdir.mkdir(parents=True, exist_ok=True)
        if v["remote_config"]:
            base_remote = Path(plan["assets"]) / "remote" / "default.json"
            values = json.loads(base_remote.read_text()) if base_remote.exists() else {}
            values.update({k: _remote_values(x) for k, x in v["remote_config"].items()})
            (vdir / "remote_config.json").write_text(json.dumps(values, indent=2) + "\n")
        if v["assets"]:
            target = vdir / "assets"
            if target.exists():
                shutil.rmtree(target)
            shutil.copytree(plan["assets"], target)
            shutil.copytree(v["assets"], target, dirs_exist_ok=True)
    for r in plan["runs"]:
        d = Path(r["dir"])
        d.mkdir(parents=True, exist_ok=True)
        (d / "settings.json").write_text(json.dumps(r["settings"], indent=2) + "\n")
    (out / "commands.txt").write_text("".join(r["command"] + "\n" for r in plan["runs"]))
    (out / "plan.json").write_text(json.dumps(plan, indent=1) + "\n")
