#!/usr/bin/python3
"""Playthroughs per second of the balance lab against the number of jobs.

    bench/lab_scaling.py [--lab build/src/app/wreckyard-lab] [--levels 1-10] [--per-job 3]

Runs the lab once per job count (1, 2, 4 and every core), each with per-job playthroughs per job
(at least 8), and prints the rate, the speed-up over one job and how close it stays to linear.
The figure is the lab's own wall time for its playthroughs (lab.json), without planning and
the report.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path


def main():
    here = Path(__file__).resolve().parent
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--lab", default=str(here.parent / "build" / "src" / "app" / "wreckyard-lab"))
    p.add_argument("--levels", default="1-10")
    p.add_argument("--per-job", type=int, default=3)
    p.add_argument("--jobs", default="", help="comma-separated job counts (default 1,2,4,cores)")
    args = p.parse_args()
    cores = len(os.sched_getaffinity(0))
    counts = [int(j) for j in args.jobs.split(",")] if args.jobs else sorted({1, 2, 4, cores})
    print(f"levels {args.levels}, {cores} cores, load average {os.getloadavg()[0]:.1f} at the start")
    print(f"{'jobs':>4} {'runs':>5} {'wall s':>7} {'runs/s':>7} {'speed-up':>8} {'of linear':>9}")
    base = None
    for jobs in counts:
        runs = max(8, args.per_job * jobs)
        out = Path(tempfile.mkdtemp(prefix="wy-lab-bench-"))
        try:
            r = subprocess.run(
                [args.lab, "--runs", str(runs), "--levels", args.levels, "--out", str(out / "lab"), "--jobs", str(jobs)],
                capture_output=True,
                text=True,
            )
            if r.returncode != 0:
                print(r.stderr, file=sys.stderr)
                return 1
            wall = json.loads((out / "lab" / "lab.json").read_text())["wall_seconds"]
        finally:
            shutil.rmtree(out, ignore_errors=True)
        rate = runs / wall
        base = base or rate
        print(f"{jobs:>4} {runs:>5} {wall:>7.1f} {rate:>7.2f} {rate / base:>8.2f} {rate / base / jobs:>8.0%}")
    print(f"load average {os.getloadavg()[0]:.1f} at the end")
    return 0


if __name__ == "__main__":
    sys.exit(main())
