"""Reads every playthrough's files under a lab folder and merges them into tables.

A playthrough leaves, in its folder: `exit` (the exit code of its command line), `summary.json`,
`events.jsonl` and `log.txt`. Wherever it ran, the merge reads it the same way.
"""

import csv
import json
import signal
from pathlib import Path

LOG_TAIL = 20

# Statuses, best first. Everything but "ok" is listed in the report as a failed playthrough.
OK, DID_NOT_FINISH, HANG, CRASH, ERROR, MISSING = "ok", "did not finish", "hang", "crash", "error", "missing"
FAILED = (DID_NOT_FINISH, HANG, CRASH, ERROR, MISSING)

RESULT_COLUMNS = [
    "run", "variant", "player", "seed", "vehicle_choice", "shop", "fill_rate", "latency_s", "status",
    "level", "attempt", "vehicle", "vehicle_name", "completed", "game_seconds", "coins_before",
    "coins_after", "coins_earned", "coins_spent", "purchases", "checkpoints", "checkpoints_total",
    "falls", "health", "inter_requested", "reward_requested", "inter_shown", "reward_shown",
    "ad_seconds",
]
RUN_COLUMNS = [
    "run", "variant", "player", "seed", "vehicle_choice", "shop", "fill_rate", "latency_s", "status",
    "detail", "exit_code", "levels_completed", "levels_asked", "coins", "game_seconds",
    "wall_seconds", "frames", "inter_shown", "reward_shown", "falls", "purchases", "command",
]
FALL_COLUMNS = ["run", "variant", "level", "vehicle_name", "along", "along_m", "level_t", "checkpoint"]
PURCHASE_COLUMNS = ["run", "variant", "after_level", "kind", "item", "name", "track", "to_level", "price", "how"]
AD_COLUMNS = ["run", "variant", "level", "kind", "type", "placement", "watch_s"]


def _read_json(path):
    try:
        return json.loads(Path(path).read_text())
    except (OSError, ValueError):
        return None


def _read_events(path):
    events = []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                try:
                    events.append(json.loads(line))
                except ValueError:
                    break  # a line cut short by a crash ends the trail
    except OSError:
        pass
    return events


def log_tail(path, lines=LOG_TAIL):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return [l.rstrip("\n") for l in f.readlines()[-lines:]]
    except OSError:
        return []


def classify(exit_code, summary, levels_asked):
    """(status, detail) of one playthrough."""
    if exit_code is None:
        return MISSING, "no exit code: it never ran, or is still running"
    if exit_code in (124, 137):
        return HANG, f"stopped at its wall-time limit (exit {exit_code})"
    if exit_code >= 128:
        try:
            name = signal.Signals(exit_code - 128).name
        except ValueError:
            name = f"signal {exit_code - 128}"
        return CRASH, f"killed by {name} (exit {exit_code})"
    if not isinstance(summary, dict):
        return ERROR, f"exit {exit_code} and no readable summary"
    done = summary.get("levels_completed", 0)
    if done < levels_asked:
        return DID_NOT_FINISH, f"completed {done} of {levels_asked} levels (exit {exit_code})"
    if exit_code != 0:
        return ERROR, f"exit {exit_code}"
    return OK, ""


def read_run(plan_run, levels_asked):
    """Everything one playthrough left, as plain data."""
    d = Path(plan_run["dir"])
    code = None
    try:
        code = int((d / "exit").read_text().strip())
    except (OSError, ValueError):
        pass
    summary = _read_json(d / "summary.json")
    status, detail = classify(code, summary, levels_asked)
    events = _read_events(d / "events.jsonl")
    levels = (summary or {}).get("level_results")
    if levels is None:  # no summary: what the events file kept
        levels = [{k: v for k, v in e.items() if k not in ("event", "t")} for e in events if e.get("event") == "level_end"]
    purchases = (summary or {}).get("purchases")
    if purchases is None:
        purchases = [e for e in events if e.get("event") == "purchase"]
    return {
        "plan": plan_run,
        "status": status,
        "detail": detail,
        "exit_code": code,
        "summary": summary or {},
        "levels": levels,
        "purchases": purchases,
        "ads": [e for e in events if e.get("event") == "ad_shown"],
        "events": events,
        "log_tail": log_tail(d / "log.txt") if status != OK else [],
    }


def _ad_level(events):
    """The level each shown ad belongs to: the level whose span it falls in."""
    level = None
    out = []
    pending = []
    for e in events:
        if e.get("event") == "ad_shown":
            pending.append(e)
        elif e.get("event") == "level_end":
            level = e.get("level")
            out += [(level, a) for a in pending]
            pending = []
    return out + [(None, a) for a in pending]


def merge(plan):
    """Reads every run of the plan."""
    asked = plan["levels"][1] - plan["levels"][0] + 1
    return [read_run(r, asked) for r in plan["runs"]]


def _base(r):
    p = r["plan"]
    return {
        "run": p["id"], "variant": p["variant"], "player": p["player"], "seed": p["seed"],
        "vehicle_choice": p["vehicle"], "shop": p["shop"], "fill_rate": p["fill_rate"],
        "latency_s": p["latency_s"], "status": r["status"],
    }


def result_rows(results):
    """The one table: a row per playthrough and level attempt (a playthrough with none has one)."""
    rows = []
    for r in results:
        base = _base(r)
        attempts = {}
        for l in r["levels"]:
            n = l.get("level")
            attempts[n] = attempts.get(n, 0) + 1
            asked, shown = l.get("ads_requested", {}), l.get("ads_shown", {})
            rows.append({
                **base, "level": n, "attempt": attempts[n], "vehicle": l.get("vehicle"),
                "vehicle_name": l.get("vehicle_name"), "completed": l.get("completed"),
                "game_seconds": l.get("game_seconds"), "coins_before": l.get("coins_before"),
                "coins_after": l.get("coins_after"), "coins_earned": l.get("coins_earned"),
                "coins_spent": l.get("coins_spent"), "purchases": l.get("purchases"),
                "checkpoints": l.get("checkpoints"), "checkpoints_total": l.get("checkpoints_total"),
                "falls": len(l.get("falls", [])), "health": l.get("health"),
                "inter_requested": asked.get("inter"), "reward_requested": asked.get("reward"),
                "inter_shown": shown.get("inter"), "reward_shown": shown.get("reward"),
                "ad_seconds": l.get("ad_seconds"),
            })
        if not r["levels"]:
            rows.append(base)
    return rows


def run_rows(results, levels_asked):
    rows = []
    for r in results:
        s = r["summary"]
        rows.append({
            **_base(r), "detail": r["detail"], "exit_code": r["exit_code"],
            "levels_completed": s.get("levels_completed"),
            "levels_asked": levels_asked, "coins": s.get("coins"), "game_seconds": s.get("game_seconds"),
            "wall_seconds": s.get("wall_seconds"), "frames": s.get("frames"),
            "inter_shown": s.get("ads", {}).get("inter_shown"),
            "reward_shown": s.get("ads", {}).get("reward_shown"),
            "falls": sum(len(l.get("falls", [])) for l in r["levels"]),
            "purchases": len(r["purchases"]), "command": r["plan"]["command"],
        })
    return rows


def fall_rows(results):
    return [
        {"run": r["plan"]["id"], "variant": r["plan"]["variant"], "level": l.get("level"),
         "vehicle_name": l.get("vehicle_name"), **{k: f.get(k) for k in ("along", "along_m", "level_t", "checkpoint")}}
        for r in results for l in r["levels"] for f in l.get("falls", [])
    ]


def purchase_rows(results):
    return [
        {"run": r["plan"]["id"], "variant": r["plan"]["variant"], **{k: p.get(k) for k in PURCHASE_COLUMNS[2:]}}
        for r in results for p in r["purchases"]
    ]


def ad_rows(results):
    return [
        {"run": r["plan"]["id"], "variant": r["plan"]["variant"], "level": level,
         **{k: a.get(k) for k in ("kind", "type", "placement", "watch_s")}}
        for r in results for level, a in _ad_level(r["events"])
    ]


def write_csv(path, columns, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.DictWriter(f, fieldnames=columns, extrasaction="ignore")
        w.writeheader()
        for row in rows:
            w.writerow({k: ("" if row.get(k) is None else row.get(k)) for k in columns})


def write_tables(out, plan, results):
    """results.csv (the one table), and beside it runs, falls, purchases and ads; their paths."""
    out = Path(out)
    asked = plan["levels"][1] - plan["levels"][0] + 1
    runs = run_rows(results, asked)
    tables = {
        "results.csv": (RESULT_COLUMNS, result_rows(results)),
        "runs.csv": (RUN_COLUMNS, runs),
        "falls.csv": (FALL_COLUMNS, fall_rows(results)),
        "purchases.csv": (PURCHASE_COLUMNS, purchase_rows(results)),
        "ads.csv": (AD_COLUMNS, ad_rows(results)),
    }
    for name, (columns, rows) in tables.items():
        write_csv(out / name, columns, rows)
    return [out / n for n in tables]
