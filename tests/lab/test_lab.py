"""The balance lab end to end: matrix errors, repeatable playthroughs, broken variants and bad runs
showing up in the report, and the report as a browser draws it.

WRECKYARD_LAB names the lab as the build installs it (beside the game); WY_ASSETS the assets.
Set LAB_KEEP to a folder to keep the lab folders and the screenshot there.
"""

import base64
import csv
import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest
from pathlib import Path

LAB = os.environ.get("WRECKYARD_LAB", "")
ASSETS = Path(os.environ.get("WY_ASSETS", ""))


def work_dir(name, cleanup):
    """A fresh folder for one test, removed afterwards through `cleanup` unless LAB_KEEP is set."""
    keep = os.environ.get("LAB_KEEP")
    if keep:
        d = Path(keep) / name
        shutil.rmtree(d, ignore_errors=True)
        d.mkdir(parents=True)
        return d
    d = Path(tempfile.mkdtemp(prefix=f"wy-lab-{name}-"))
    cleanup(shutil.rmtree, d, ignore_errors=True)
    return d


def lab(*args, timeout=300):
    return subprocess.run([LAB, *map(str, args)], capture_output=True, text=True, timeout=timeout)


def read_csv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", data[16:24])


def setUpModule():
    if not LAB or not Path(LAB).is_file():
        raise unittest.SkipTest("WRECKYARD_LAB is not set to the built lab")


class MatrixFiles(unittest.TestCase):
    def test_a_bad_matrix_stops_before_anything_runs(self):
        d = work_dir("matrix", self.addCleanup)
        cases = [
            ('{\n  "variants": [\n    {"name": "A",}\n  ]\n}', r"line 3, column 18"),
            ('{"variants": [{"name": "A"}', r"line 1, column 28"),
            ('{"variants": [{"name": "A"}, {"name": "A"}]}', r"variants\[1\]: the name 'A' is used twice"),
            ('{"variants": [{"nmae": "A"}]}', r"variants\[0\]: unknown key 'nmae'"),
            ('{"vary": {"shop": 2}}', r"vary\.shop must be a share from 0 to 1"),
            ('{"vary": {"vehicles": [99]}}', r"vary\.vehicles: 99 is no vehicle"),
            ('{"vary": {"fill_rate": [0.9, 0.2]}}', r"vary\.fill_rate must be a number or \[low, high\]"),
            ('{"variants": [{"name": "B", "assets": "nowhere"}]}', r"variants\[0\]\.assets: no folder"),
        ]
        for i, (text, message) in enumerate(cases):
            with self.subTest(text=text):
                m = d / f"m{i}.json"
                m.write_text(text)
                r = lab("--runs", 2, "--levels", "1-1", "--out", d / f"out{i}", "--matrix", m)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertRegex(r.stderr, str(m).replace(".", r"\.") + ": " + message)
                self.assertFalse((d / f"out{i}").exists(), "nothing is planned or run")


class Repeatability(unittest.TestCase):
    def test_the_same_seed_and_variant_give_the_same_result(self):
        d = work_dir("repeat", self.addCleanup)
        m = d / "ab.json"
        m.write_text(json.dumps({"variants": [{"name": "A"}, {"name": "B", "remote_config": {"timePlayToShowAd": 40}}]}))
        outs = [d / "first", d / "second"]

        def run(out, *extra):
            r = lab("--runs", 4, "--levels", "1-1", "--out", out, "--matrix", m, "--jobs", 4, *extra)
            self.assertEqual(r.returncode, 0, r.stderr)

        run(outs[0], "--keep-data")
        run(outs[1])
        runs = read_csv(outs[0] / "runs.csv")
        self.assertEqual([(r["variant"], r["player"]) for r in runs], [("A", "0"), ("B", "0"), ("A", "1"), ("B", "1")])

        def folder(out, row):
            return out / "runs" / row["variant"] / f"{int(row['player']):05d}"

        def same_runs():
            for row in runs:
                with self.subTest(run=row["run"]):
                    a, b = (folder(out, row) for out in outs)
                    sa, sb = (json.loads((x / "summary.json").read_text()) for x in (a, b))
                    for s in (sa, sb):
                        s.pop("wall_seconds")
                    self.assertEqual(sa, sb)
                    self.assertEqual((a / "events.jsonl").read_text(), (b / "events.jsonl").read_text())
                    self.assertEqual(sa["levels_completed"], 1)

        same_runs()
        # Variant B's remote configuration reached its players.
        b0 = json.loads((folder(outs[0], runs[1]) / "settings.json").read_text())
        remote = json.loads(Path(b0["sdk"]["firebase"]["remote_config"]).read_text())
        self.assertEqual(remote["timePlayToShowAd"], "40")

        # Interrupted after its level was won: the same command plays that playthrough again from
        # the start, and only that one.
        cut = folder(outs[0], runs[0])
        (cut / "exit").unlink()
        (cut / "summary.json").unlink()
        kept = (folder(outs[0], runs[1]) / "summary.json").stat().st_mtime_ns
        run(outs[0])
        self.assertEqual((folder(outs[0], runs[1]) / "summary.json").stat().st_mtime_ns, kept)
        same_runs()


class BrokenVariants(unittest.TestCase):
    """One run of three variants: the shipped game, ads that close at once, a vehicle too slow
    to finish. Its report, tables and screenshot are checked by the tests below."""

    @classmethod
    def setUpClass(cls):
        cls.dir = work_dir("broken", cls.addClassCleanup)
        slow = cls.dir / "slow-assets" / "Data"
        slow.mkdir(parents=True)
        vehicles = json.loads((ASSETS / "Data" / "Vehicles.json").read_text())
        for u in vehicles["vehicle"][0]["maxSpeed"]["upgrades"]:
            u["number"] = 2  # km/h
        (slow / "Vehicles.json").write_text(json.dumps(vehicles))
        no_watch = {"sdk": {"admob": {"watch_s": 0}, "ironsource": {"watch_s": 0}}}
        matrix = {
            "vary": {"fill_rate": 1, "latency_s": 0.5},
            "variants": [
                {"name": "shipped"},
                {"name": "no-watch", "description": "ads close as soon as they open", "settings": no_watch},
                {"name": "stuck", "description": "a crawling vehicle", "assets": "slow-assets",
                 "settings": {"bot": {"vehicle": 0, "level_seconds": 30}}},
            ],
        }
        (cls.dir / "matrix.json").write_text(json.dumps(matrix))
        cls.out = cls.dir / "out"
        cls.result = lab("--runs", 6, "--levels", "1-2", "--out", cls.out, "--matrix", cls.dir / "matrix.json")
        cls.runs = {(r["variant"], r["player"]): r for r in read_csv(cls.out / "runs.csv")}
        cls.html = (cls.out / "report.html").read_text()

    def test_the_vehicle_that_cannot_finish_is_listed_with_its_seed_and_log(self):
        self.assertEqual(self.result.returncode, 1, self.result.stderr)
        self.assertIn("2 of 6 playthroughs failed", self.result.stderr)
        for (variant, player), row in self.runs.items():
            with self.subTest(variant=variant, player=player):
                self.assertEqual(row["status"], "did not finish" if variant == "stuck" else "ok", row["detail"])
        failed = self.html[self.html.index("<h2>Failed playthroughs</h2>"):]
        for player in ("0", "1"):
            row = self.runs[("stuck", player)]
            self.assertRegex(failed, rf"<td>stuck</td><td>{player}</td><td>{row['seed']}</td><td class='status'>did not finish")
            self.assertIn("completed 0 of 2 levels", failed)
        self.assertIn(" --seed 1 ", failed)
        self.assertIn("[Bot] Level 1: giving up after 30 s of game time", failed, "the last log lines are shown")
        self.assertRegex(self.html, r"<b>stuck</b>: 2 of 2 playthroughs failed: 2 did not finish")
        self.assertRegex(self.html, r"<b>stuck</b>: level 1: 0 of 4 attempts finished")

    def test_ads_without_watch_time_are_flagged_for_that_variant_only(self):
        ads = read_csv(self.out / "ads.csv")
        watch = {v: [float(a["watch_s"]) for a in ads if a["variant"] == v] for v in ("shipped", "no-watch")}
        self.assertTrue(watch["shipped"] and watch["no-watch"], "both variants showed ads")
        self.assertTrue(all(4.9 <= w <= 5.1 for w in watch["shipped"]), watch)  # shipped: 5 s
        self.assertTrue(all(w < 0.05 for w in watch["no-watch"]), watch)
        self.assertRegex(self.html, r"<b>no-watch</b>: \d+ of \d+ full-screen ads closed at once")
        self.assertNotRegex(self.html, r"<b>shipped</b>:")

    def test_the_one_table_has_a_row_per_playthrough_and_level(self):
        rows = read_csv(self.out / "results.csv")
        ok = [r for r in rows if r["variant"] != "stuck"]
        self.assertEqual(sorted((r["variant"], r["player"], r["level"]) for r in ok),
                         sorted((v, p, l) for v in ("shipped", "no-watch") for p in ("0", "1") for l in ("1", "2")))
        self.assertTrue(all(r["completed"] == "True" and int(r["coins_earned"]) > 0 for r in ok))
        stuck = [r for r in rows if r["variant"] == "stuck"]
        self.assertEqual(len(stuck), 4, "two attempts at level 1 for each player")
        self.assertTrue(all(r["completed"] == "False" and r["vehicle_name"] == "Rustbucket" for r in stuck))

    def test_every_chart_is_drawn_and_a_browser_shows_the_report(self):
        images = re.findall(r"<img alt='([^']+)' src='data:image/png;base64,([^']+)'>", self.html)
        self.assertEqual([t for t, _ in images],
                         ["Coins over the levels", "Level time per vehicle", "Where the falls happen", "Ads",
                          "What was bought when"])
        for title, data in images:
            w, h = png_size(base64.b64decode(data))
            self.assertGreater(w, 400, title)
            self.assertGreater(h, 200, title)
        chromium = shutil.which("chromium")
        self.assertIsNotNone(chromium, "chromium is installed by the project's dependencies")
        shot = self.out / "report.png"
        profile = tempfile.mkdtemp(prefix="wy-lab-chromium-")
        try:
            cmd = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                   "--hide-scrollbars", "--window-size=1500,5600", f"--screenshot={shot}",
                   (self.out / "report.html").as_uri()]
            if os.geteuid() == 0:
                cmd.insert(1, "--no-sandbox")
            subprocess.run(cmd, capture_output=True, timeout=120)
        finally:
            shutil.rmtree(profile, ignore_errors=True)
        self.assertTrue(shot.is_file(), "chromium wrote the screenshot")
        import matplotlib.image

        pixels = matplotlib.image.imread(str(shot))[:, :, :3]
        self.assertEqual(pixels.shape[:2], (5600, 1500))
        inked = (pixels.min(axis=2) < 0.9).mean()
        self.assertGreater(inked, 0.08, "the page shows its tables and charts, not a blank or an error page")


class BadRuns(unittest.TestCase):
    def test_crashes_hangs_and_errors_are_counted_and_the_lab_carries_on(self):
        d = work_dir("bad", self.addCleanup)
        fake = d / "fake-game"
        # Plays by its seed: 1 crashes, 2 hangs, 3 finishes, 4 fails without a summary.
        fake.write_text(
            "#!/bin/bash\n"
            'seed=0; while [ $# -gt 0 ]; do [ "$1" = --seed ] && seed=$2; shift; done\n'
            'echo "I starting with seed $seed" >&2\n'
            'case $seed in\n'
            '  1) echo "E about to fall over" >&2; kill -SEGV $$ ;;\n'
            '  2) echo "I waiting for nothing" >&2; exec sleep 60 ;;\n'
            '  3) echo \'{"levels_completed": 1, "coins": 5, "level_results": [], "purchases": []}\' > summary.json ;;\n'
            '  *) echo "E cannot go on" >&2; exit 3 ;;\n'
            'esac\n'
        )
        fake.chmod(0o755)
        r = lab("--runs", 4, "--levels", "1-1", "--out", d / "out", "--game", fake, "--assets", ASSETS,
                "--timeout", 2, "--jobs", 4)
        self.assertEqual(r.returncode, 1, r.stderr)
        runs = {row["seed"]: row for row in read_csv(d / "out" / "runs.csv")}
        self.assertEqual({s: runs[s]["status"] for s in runs}, {"1": "crash", "2": "hang", "3": "ok", "4": "error"})
        self.assertIn("SIGSEGV", runs["1"]["detail"])
        html = (d / "out" / "report.html").read_text()
        for seed, line in (("1", "E about to fall over"), ("2", "I waiting for nothing"), ("4", "E cannot go on")):
            self.assertRegex(html, rf"<td>{seed}</td><td class='status'>")
            self.assertIn(line, html)
        self.assertRegex(html, r"3 of 4 playthroughs failed: 1 hang, 1 crash, 1 error")


if __name__ == "__main__":
    unittest.main()
