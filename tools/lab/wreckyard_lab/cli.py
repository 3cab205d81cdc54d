"""wreckyard-lab: thousands of seeded headless playthroughs, and a report a designer can read.

    wreckyard-lab --runs N --levels A-B --out DIR [--jobs J] [--matrix FILE]
    wreckyard-lab --runs N --levels A-B --out DIR --plan-only     (commands.txt for other machines)
    wreckyard-lab --merge DIR                                      (tables and report from DIR/runs)

Exit codes: 0 every playthrough finished its levels; 1 some did not (the report lists them);
2 a usage, matrix or folder error; 130 interrupted.
"""

import argparse
import datetime
import json
import os
import shutil
import sys
import time
from pathlib import Path

from . import merge, plan, pool, report


def _levels(text):
    parts = text.split("-")
    try:
        nums = [int(p) for p in parts]
    except ValueError:
        nums = []
    if len(nums) == 1:
        nums = nums * 2
    if len(nums) != 2 or nums[0] < 1 or nums[0] > nums[1]:
        raise argparse.ArgumentTypeError(f"expected A-B with 1 <= A <= B, got {text!r}")
    return nums


def _positive(text):
    try:
        n = int(text)
    except ValueError:
        n = 0
    if n < 1:
        raise argparse.ArgumentTypeError(f"expected a whole number of at least 1, got {text!r}")
    return n


def find_game(given):
    if given:
        return Path(given).resolve()
    if os.environ.get("WRECKYARD"):
        return Path(os.environ["WRECKYARD"]).resolve()
    here = Path(__file__).resolve().parent.parent
    if (here / "wreckyard").is_file():
        return here / "wreckyard"
    found = shutil.which("wreckyard")
    return Path(found).resolve() if found else None


def find_assets(given, game):
    if given:
        return Path(given).resolve()
    if os.environ.get("WY_ASSETS"):
        return Path(os.environ["WY_ASSETS"]).resolve()
    for start in [game.parent, Path.cwd()]:
        for d in [start, *start.parents]:
            if (d / "assets" / "settings" / "default.json").is_file():
                return d / "assets"
    return None


def vehicle_count(assets):
    try:
        return len(json.loads((assets / "Data" / "Vehicles.json").read_text())["vehicle"])
    except (OSError, ValueError, KeyError, TypeError):
        return 0


def parser():
    p = argparse.ArgumentParser(
        prog="wreckyard-lab",
        description="Runs seeded headless playthroughs of Wreckyard and writes tables and an HTML report.",
    )
    p.add_argument("--runs", type=_positive, help="playthroughs in all (shared out over the variants)")
    p.add_argument("--levels", type=_levels, help="levels each playthrough plays, A-B")
    p.add_argument("--out", help="the folder for the plan, the runs, the tables and report.html")
    p.add_argument("--jobs", type=_positive, default=pool.default_jobs(), help="playthroughs at a time (default: cores)")
    p.add_argument("--matrix", help="JSON file of named variants and what the players vary")
    p.add_argument("--seed", type=int, default=1, help="lab seed: player k plays game seed SEED + k (default 1)")
    p.add_argument("--timeout", type=_positive, help="wall seconds a playthrough may take (default 60 + 10 per level)")
    p.add_argument("--game", help="the wreckyard program (default: beside this one, $WRECKYARD, or on PATH)")
    p.add_argument("--assets", help="the game's assets folder (default: $WY_ASSETS or found above the game)")
    p.add_argument("--plan-only", action="store_true", help="write the plan and commands.txt, run nothing")
    p.add_argument("--keep-data", action="store_true", help="keep each finished playthrough's data folder")
    p.add_argument("--merge", metavar="DIR", help="only merge the runs under DIR into its tables and report")
    return p


def fail(message):
    print(f"wreckyard-lab: {message}", file=sys.stderr)
    return 2


def write_outputs(out, the_plan, meta):
    """Tables and report from whatever the runs left; the exit code for the results."""
    results = merge.merge(the_plan)
    tables = merge.write_tables(out, the_plan, results)
    (out / "report.html").write_text(report.render(the_plan, results, meta), encoding="utf-8")
    bad = [r for r in results if r["status"] != merge.OK]
    print(f"report: {out / 'report.html'}", file=sys.stderr)
    print(f"tables: {', '.join(t.name for t in tables)}", file=sys.stderr)
    if bad:
        print(f"{len(bad)} of {len(results)} playthroughs failed; the report lists them", file=sys.stderr)
        return 1
    return 0


def main(argv=None):
    args = parser().parse_args(argv)
    if args.merge:
        out = Path(args.merge)
        try:
            the_plan = json.loads((out / "plan.json").read_text())
        except (OSError, ValueError) as e:
            return fail(f"{out}: no readable plan.json ({e})")
        when = "Merged " + datetime.datetime.now().strftime("%Y-%m-%d %H:%M") + "."
        ran = merge._read_json(out / "lab.json")
        if isinstance(ran, dict) and "wall_seconds" in ran:
            when = f"Ran in {ran['wall_seconds']:.0f} s with {ran['jobs']} jobs on {ran['cores']} cores. " + when
        meta = {"title": out.name, "when": when}
        return write_outputs(out, the_plan, meta)

    missing = [n for n in ("runs", "levels", "out") if getattr(args, n) is None]
    if missing:
        return fail("--" + ", --".join(missing) + " must be given (or --merge DIR)")
    game = find_game(args.game)
    if not game or not game.is_file():
        return fail("cannot find the wreckyard program; give --game or set WRECKYARD")
    assets = find_assets(args.assets, game)
    if not assets or not (assets / "settings" / "default.json").is_file():
        return fail("cannot find the game's assets folder; give --assets or set WY_ASSETS")
    vehicles = vehicle_count(assets)
    if vehicles < 1:
        return fail(f"{assets}: no vehicle catalogue in Data/Vehicles.json")
    try:
        matrix = plan.parse_matrix(args.matrix, vehicles) if args.matrix else plan.default_matrix()
    except plan.MatrixError as e:
        return fail(str(e))
    except OSError as e:
        return fail(f"{args.matrix}: {e.strerror}")

    out = Path(args.out).resolve()
    timeout = args.timeout or 60 + 10 * (args.levels[1] - args.levels[0] + 1)
    the_plan = plan.build_plan(matrix, args.runs, args.levels, out, game, assets, args.seed, timeout, vehicles)
    old = out / "plan.json"
    if old.exists():
        try:
            same = json.loads(old.read_text()) == json.loads(json.dumps(the_plan))
        except ValueError:
            same = False
        if not same:
            return fail(f"{out} holds another lab run; give a new --out")
        print(f"{out}: carrying on with the playthroughs not yet run", file=sys.stderr)
    elif out.exists() and any(out.iterdir()):
        return fail(f"{out} is not empty; give a new --out")
    plan.write_plan(the_plan, out)
    if args.plan_only:
        print(f"{len(the_plan['runs'])} command lines in {out / 'commands.txt'}", file=sys.stderr)
        return 0

    jobs = min(args.jobs, len(the_plan["runs"]))
    print(
        f"{len(the_plan['runs'])} playthroughs of levels {args.levels[0]}-{args.levels[1]}, "
        f"{len(matrix.variants)} variant(s), {jobs} jobs",
        file=sys.stderr,
    )
    started = time.monotonic()
    try:
        pool.run_all(the_plan["runs"], jobs, timeout, keep_data=args.keep_data)
    except KeyboardInterrupt:
        print("\ninterrupted; run the same command again to carry on", file=sys.stderr)
        return 130
    wall = time.monotonic() - started
    lab = {"wall_seconds": round(wall, 1), "jobs": jobs, "cores": pool.default_jobs()}
    (out / "lab.json").write_text(json.dumps(lab) + "\n")
    when = (
        f"Ran {datetime.datetime.now().strftime('%Y-%m-%d %H:%M')} in {wall:.0f} s with {jobs} jobs "
        f"on {lab['cores']} cores."
    )
    print(when, file=sys.stderr)
    return write_outputs(out, the_plan, {"title": out.name, "when": when})
