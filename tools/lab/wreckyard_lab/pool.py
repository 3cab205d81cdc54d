"""Runs the playthroughs' command lines over a pool of jobs, with a progress bar and the time left.

Each line is run by bash in a process group of its own. The line bounds its own wall time
(`timeout`); the pool kills the group too if a line outlives that by a margin, so one bad run
never holds the lab up.
"""

import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

KILL_MARGIN_S = 30


def default_jobs():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def _format_seconds(s):
    s = int(round(s))
    return f"{s // 3600}:{s // 60 % 60:02d}:{s % 60:02d}" if s >= 3600 else f"{s // 60}:{s % 60:02d}"


class Progress:
    """One status line on a terminal (redrawn), a line every tenth of the way elsewhere."""

    def __init__(self, total, stream=sys.stderr):
        self.total = total
        self.done = 0
        self.bad = 0
        self.start = time.monotonic()
        self.stream = stream
        self.tty = stream.isatty()
        self.next_report = 0.1

    def update(self, ok):
        self.done += 1
        self.bad += 0 if ok else 1
        if self.tty:
            self._draw(end="")
        elif self.done / max(1, self.total) >= self.next_report or self.done == self.total:
            self.next_report += 0.1
            self._draw(end="\n")

    def _draw(self, end):
        elapsed = time.monotonic() - self.start
        rate = self.done / elapsed if elapsed > 0 else 0
        left = (self.total - self.done) / rate if rate > 0 else 0
        width = 30
        filled = int(width * self.done / max(1, self.total))
        bar = "#" * filled + "-" * (width - filled)
        bad = f", {self.bad} failed" if self.bad else ""
        line = (
            f"[{bar}] {self.done}/{self.total}  {rate:.1f} runs/s  "
            f"elapsed {_format_seconds(elapsed)}  left {_format_seconds(left)}{bad}"
        )
        self.stream.write(("\r" + line if self.tty else line) + end)
        self.stream.flush()

    def finish(self):
        if self.tty:
            self.stream.write("\n")
            self.stream.flush()


def exit_code_of(run_dir):
    try:
        return int((Path(run_dir) / "exit").read_text().strip())
    except (OSError, ValueError):
        return None


def run_all(runs, jobs, timeout_s, keep_data=False, progress=None):
    """Runs every run's command (skipping those already finished); returns when all have ended."""
    todo = [r for r in runs if exit_code_of(r["dir"]) is None]
    progress = progress or Progress(len(todo))
    running = {}  # Popen -> (run, started)
    queue = list(reversed(todo))
    try:
        while queue or running:
            while queue and len(running) < jobs:
                r = queue.pop()
                p = subprocess.Popen(
                    ["bash", "-c", r["command"]],
                    start_new_session=True,
                    stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL,
                )
                running[p] = (r, time.monotonic())
            time.sleep(0.02)
            for p, (r, started) in list(running.items()):
                if p.poll() is None:
                    if time.monotonic() - started > timeout_s + KILL_MARGIN_S:
                        _kill(p)
                        p.wait()
                        (Path(r["dir"]) / "exit").write_text("124\n")
                    else:
                        continue
                del running[p]
                code = exit_code_of(r["dir"])
                if code == 0 and not keep_data:
                    shutil.rmtree(Path(r["dir"]) / "data", ignore_errors=True)
                progress.update(code == 0)
    finally:
        for p in running:
            _kill(p)
        progress.finish()


def _kill(p):
    try:
        os.killpg(p.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
