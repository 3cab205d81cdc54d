"""The report: one HTML page that works offline, its charts drawn by matplotlib and embedded."""

import base64
import html
import io
import statistics
from collections import Counter, defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

from .merge import FAILED, OK  # noqa: E402

ZERO_WATCH_S = 0.05  # a full-screen ad closed quicker than this was not watched
FALL_BINS = 20
LINE_STYLES = ["o-", "s--", "^:", "d-."]
KIND_LABELS = {
    "vehicle": "vehicle",
    "vehicle_upgrade": "vehicle upgrade",
    "crusher": "crusher",
    "crusher_upgrade": "crusher upgrade",
}


def _colours(variants):
    cmap = plt.get_cmap("tab10")
    return {v: cmap(i % 10) for i, v in enumerate(variants)}


def _png(fig):
    buf = io.BytesIO()
    fig.savefig(buf, format="png", dpi=100, bbox_inches="tight")
    plt.close(fig)
    return base64.b64encode(buf.getvalue()).decode("ascii")


def _median(values):
    return statistics.median(values) if values else None


def _by_variant(results, variants):
    out = {v: [] for v in variants}
    for r in results:
        out[r["plan"]["variant"]].append(r)
    return out


def _last_attempts(run):
    """Each level's last attempt in a playthrough (a retried level counts once)."""
    last = {}
    for l in run["levels"]:
        last[l.get("level")] = l
    return last


# ------------------------------------------------------------------ charts


def coins_chart(groups, levels, colours):
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(11, 7.5), sharex=True, height_ratios=[3, 2])
    xs = list(range(levels[0], levels[1] + 1))
    width = 0.8 / max(1, len(groups))
    for i, (variant, runs) in enumerate(groups.items()):
        balance = {x: [] for x in xs}
        earned = {x: [] for x in xs}
        for r in runs:
            for n, l in _last_attempts(r).items():
                if n in balance and l.get("coins_after") is not None:
                    balance[n].append(l["coins_after"])
                    earned[n].append(l.get("coins_earned", 0))
        have = [x for x in xs if balance[x]]
        if not have:
            continue
        c = colours[variant]
        q = {p: [np.percentile(balance[x], p) for x in have] for p in (10, 25, 50, 75, 90)}
        top.fill_between(have, q[10], q[90], color=c, alpha=0.12, linewidth=0)
        top.fill_between(have, q[25], q[75], color=c, alpha=0.25, linewidth=0)
        # variants often agree: a line style each keeps the one underneath visible
        top.plot(have, q[50], LINE_STYLES[i % len(LINE_STYLES)], color=c, linewidth=2, markersize=6 + 2 * (i == 0),
                 label=f"{variant} (median, 25-75% and 10-90% bands)")
        offs = (i - (len(groups) - 1) / 2) * width
        bottom.bar([x + offs for x in have], [np.median(earned[x]) for x in have], width, color=c, label=variant)
    top.set_ylabel("coins when leaving the level")
    top.set_title("Coins over the levels")
    top.legend(loc="upper left", fontsize=9)
    top.grid(alpha=0.3)
    bottom.set_ylabel("coins earned in the level\n(median)")
    bottom.set_xlabel("level")
    bottom.set_xticks(xs)
    bottom.grid(alpha=0.3, axis="y")
    return _png(fig)


def level_time_chart(groups, levels):
    xs = list(range(levels[0], levels[1] + 1))
    names = sorted({l.get("vehicle_name") or "?" for runs in groups.values() for r in runs for l in r["levels"]})
    if not names:
        names = ["(no level was played)"]
    fig, axes = plt.subplots(
        1, len(groups), figsize=(max(6, 1.1 * len(xs) + 3) * len(groups), 0.45 * len(names) + 2), squeeze=False
    )
    finite = [
        l["game_seconds"]
        for runs in groups.values()
        for r in runs
        for l in r["levels"]
        if l.get("completed") and l.get("game_seconds") is not None
    ]
    vmax = max(finite) if finite else 1
    for ax, (variant, runs) in zip(axes[0], groups.items()):
        cells = defaultdict(list)
        for r in runs:
            for l in r["levels"]:
                if l.get("completed") and l.get("game_seconds") is not None:
                    cells[(l.get("vehicle_name") or "?", l.get("level"))].append(l["game_seconds"])
        grid = np.full((len(names), len(xs)), np.nan)
        for (name, level), vals in cells.items():
            if name in names and level in xs:
                grid[names.index(name), xs.index(level)] = np.median(vals)
        ax.set_facecolor("#e6e6e6")
        im = ax.imshow(grid, aspect="auto", cmap="viridis_r", vmin=0, vmax=vmax)
        for (yi, xi), v in np.ndenumerate(grid):
            if not np.isnan(v):
                ax.text(xi, yi, f"{v:.0f}", ha="center", va="center", fontsize=8, color="white" if v > vmax * 0.55 else "black")
        ax.set_xticks(range(len(xs)), [str(x) for x in xs])
        ax.set_yticks(range(len(names)), names)
        ax.set_xlabel("level")
        ax.set_title(variant)
    fig.colorbar(im, ax=axes[0].tolist(), label="median game seconds", shrink=0.8)
    return _png(fig)


def falls_chart(groups, levels):
    xs = list(range(levels[0], levels[1] + 1))
    fig, axes = plt.subplots(1, len(groups), figsize=(7 * len(groups), 0.42 * len(xs) + 2), squeeze=False)
    grids = {}
    for variant, runs in groups.items():
        grid = np.zeros((len(xs), FALL_BINS))
        for r in runs:
            for l in r["levels"]:
                if l.get("level") not in xs:
                    continue
                for f in l.get("falls", []):
                    b = min(FALL_BINS - 1, max(0, int(f.get("along", 0) * FALL_BINS)))
                    grid[xs.index(l["level"]), b] += 1
        grids[variant] = grid
    vmax = max(1, max(g.max() for g in grids.values()))
    for ax, (variant, grid) in zip(axes[0], grids.items()):
        im = ax.imshow(grid, aspect="auto", cmap="Reds", vmin=0, vmax=vmax, extent=[0, 100, len(xs) - 0.5, -0.5])
        ax.set_yticks(range(len(xs)), [f"level {x}  ({int(grid[i].sum())})" for i, x in enumerate(xs)])
        ax.set_xlabel("where along the level (% of its length)")
        ax.set_title(f"{variant}: {int(grid.sum())} falls in {len(groups[variant])} playthroughs")
        ax.grid(alpha=0.25, axis="x")
    fig.colorbar(im, ax=axes[0].tolist(), label="falls", shrink=0.8)
    return _png(fig)


def ads_chart(groups, levels, colours):
    xs = list(range(levels[0], levels[1] + 1))
    fig, (left, right) = plt.subplots(1, 2, figsize=(15, 5), width_ratios=[3, 1.4])
    width = 0.8 / max(1, len(groups))
    for i, (variant, runs) in enumerate(groups.items()):
        n = max(1, len(runs))
        inter = Counter()
        reward = Counter()
        asked = Counter()
        for r in runs:
            for l in r["levels"]:
                shown = l.get("ads_shown", {})
                req = l.get("ads_requested", {})
                inter[l.get("level")] += shown.get("inter", 0)
                reward[l.get("level")] += shown.get("reward", 0)
                asked[l.get("level")] += req.get("inter", 0) + req.get("reward", 0)
        c = colours[variant]
        pos = [x + (i - (len(groups) - 1) / 2) * width for x in xs]
        iv = [inter[x] / n for x in xs]
        rv = [reward[x] / n for x in xs]
        left.bar(pos, iv, width, color=c, label=f"{variant}: interstitials shown")
        left.bar(pos, rv, width, bottom=iv, color=c, alpha=0.45, hatch="//", label=f"{variant}: rewarded shown")
        left.plot(pos, [asked[x] / n for x in xs], "_", color="black", markersize=14, markeredgewidth=2,
                  label="asked for (all kinds)" if i == 0 else None)
    left.set_xticks(xs)
    left.set_xlabel("level (its garage visit, the level and its result screens)")
    left.set_ylabel("ads per playthrough")
    left.set_title("Ads per level")
    left.legend(fontsize=8, ncol=3, loc="upper center", bbox_to_anchor=(0.5, -0.14))
    left.grid(alpha=0.3, axis="y")
    names = list(groups)
    cats = ["inter asked", "inter shown", "reward asked", "reward shown"]
    w = 0.8 / max(1, len(names))
    for i, variant in enumerate(names):
        runs = groups[variant]
        n = max(1, len(runs))
        tot = Counter()
        for r in runs:
            for l in r["levels"]:
                tot["inter asked"] += l.get("ads_requested", {}).get("inter", 0)
                tot["reward asked"] += l.get("ads_requested", {}).get("reward", 0)
                tot["inter shown"] += l.get("ads_shown", {}).get("inter", 0)
                tot["reward shown"] += l.get("ads_shown", {}).get("reward", 0)
        right.bar([j + (i - (len(names) - 1) / 2) * w for j in range(len(cats))], [tot[c] / n for c in cats], w,
                  color=colours[variant], label=variant)
    right.set_xticks(range(len(cats)), cats, rotation=20)
    right.set_ylabel("per playthrough")
    right.set_title("Ads per variant")
    right.legend(fontsize=9)
    right.grid(alpha=0.3, axis="y")
    return _png(fig)


def purchases_chart(groups, levels):
    xs = list(range(levels[0] - 1, levels[1] + 1))
    kinds = list(KIND_LABELS)
    cmap = plt.get_cmap("Set2")
    fig, axes = plt.subplots(1, len(groups), figsize=(7 * len(groups), 4.5), squeeze=False, sharey=True)
    for ax, (variant, runs) in zip(axes[0], groups.items()):
        n = max(1, len(runs))
        count = {k: Counter() for k in kinds}
        gifts = Counter()
        for r in runs:
            for p in r["purchases"]:
                k = p.get("kind")
                if k in count:
                    count[k][p.get("after_level", 0)] += 1
                    if not p.get("price"):
                        gifts[p.get("after_level", 0)] += 1
        bottom = np.zeros(len(xs))
        for j, k in enumerate(kinds):
            vals = np.array([count[k][x] / n for x in xs])
            ax.bar(xs, vals, 0.7, bottom=bottom, color=cmap(j), label=KIND_LABELS[k])
            bottom += vals
        free = [x for x in xs if gifts[x]]
        ax.plot(free, [gifts[x] / n for x in free], "k*", markersize=9, label="of them free (gift, video)")
        ax.set_xticks(xs, ["start" if x == 0 else str(x) for x in xs])
        ax.set_xlabel("after level")
        ax.set_title(variant)
        ax.grid(alpha=0.3, axis="y")
    axes[0][0].set_ylabel("purchases per playthrough")
    handles, labels = axes[0][0].get_legend_handles_labels()
    fig.legend(handles, labels, loc="lower center", ncol=len(labels), fontsize=9, bbox_to_anchor=(0.5, -0.06))
    return _png(fig)


# ------------------------------------------------------------------ tables and warnings


def variant_figures(runs, asked):
    statuses = Counter(r["status"] for r in runs)
    ended = [r for r in runs if r["summary"]]
    coins = [r["summary"].get("coins", 0) for r in ended]
    game = [r["summary"].get("game_seconds", 0) for r in ended]
    n = max(1, len(runs))
    attempts = [l for r in runs for l in r["levels"]]
    ads = [a for r in runs for a in r["ads"]]
    return {
        "runs": len(runs),
        "ok": statuses[OK],
        "failed": sum(statuses[s] for s in FAILED),
        "statuses": statuses,
        "completion": sum(1 for l in attempts if l.get("completed")) / len(attempts) if attempts else 0,
        "levels_done": statistics.mean(r["summary"].get("levels_completed", 0) for r in ended) if ended else 0,
        "coins": _median(coins),
        "game_minutes": _median(game) / 60 if game else None,
        "inter": sum(l.get("ads_shown", {}).get("inter", 0) for l in attempts) / n,
        "reward": sum(l.get("ads_shown", {}).get("reward", 0) for l in attempts) / n,
        "watch": _median([a.get("watch_s", 0) for a in ads]),
        "falls": sum(len(l.get("falls", [])) for l in attempts) / n,
        "purchases": sum(len(r["purchases"]) for r in runs) / n,
        "asked": asked,
    }


def warnings_for(variant, runs, figures, levels):
    out = []
    st = figures["statuses"]
    if figures["failed"]:
        parts = [f"{st[s]} {s}" for s in FAILED if st[s]]
        out.append(f"{figures['failed']} of {figures['runs']} playthroughs failed: {', '.join(parts)} (listed below).")
    ads = [a for r in runs for a in r["ads"]]
    zero = [a for a in ads if a.get("watch_s", 0) < ZERO_WATCH_S]
    if zero:
        out.append(
            f"{len(zero)} of {len(ads)} full-screen ads closed at once (watch time 0 s): "
            "these players paid no time for their ads and rewards."
        )
    asked = sum(l.get("ads_requested", {}).get(k, 0) for r in runs for l in r["levels"] for k in ("inter", "reward"))
    if asked and not ads:
        out.append(f"ads were asked for {asked} times and none was shown.")
    tried = Counter()
    done = Counter()
    for r in runs:
        for l in r["levels"]:
            tried[l.get("level")] += 1
            done[l.get("level")] += bool(l.get("completed"))
    for level in range(levels[0], levels[1] + 1):
        if tried[level] and done[level] < tried[level]:
            out.append(f"level {level}: {done[level]} of {tried[level]} attempts finished.")
    return out


def _fmt(v, pattern="{:.0f}"):
    return "–" if v is None else pattern.format(v)


def glance_table(groups, figures):
    head = (
        "<tr><th>variant</th><th>playthroughs</th><th>ok</th><th>failed</th><th>levels finished"
        "</th><th>attempts finished</th><th>coins at the end<br>(median)</th><th>vs first</th>"
        "<th>game minutes<br>(median)</th><th>interstitials<br>per playthrough</th><th>rewarded<br>"
        "per playthrough</th><th>ad watch s<br>(median)</th><th>falls<br>per playthrough</th>"
        "<th>purchases<br>per playthrough</th></tr>"
    )
    rows = []
    first = next(iter(figures.values()))
    for variant, f in figures.items():
        vs = ""
        if f is not first and f["coins"] is not None and first["coins"]:
            vs = f"{(f['coins'] / first['coins'] - 1) * 100:+.1f}%"
        cls = ' class="bad"' if f["failed"] else ""
        rows.append(
            f"<tr{cls}><td>{html.escape(variant)}</td><td>{f['runs']}</td><td>{f['ok']}</td><td>{f['failed']}</td>"
            f"<td>{f['levels_done']:.1f} of {f['asked']}</td><td>{f['completion'] * 100:.0f}%</td>"
            f"<td>{_fmt(f['coins'])}</td><td>{vs}</td><td>{_fmt(f['game_minutes'], '{:.1f}')}</td>"
            f"<td>{f['inter']:.1f}</td><td>{f['reward']:.1f}</td><td>{_fmt(f['watch'], '{:.1f}')}</td>"
            f"<td>{f['falls']:.2f}</td><td>{f['purchases']:.1f}</td></tr>"
        )
    return f"<table>{head}{''.join(rows)}</table>"


def top_items_table(groups):
    rows = []
    for variant, runs in groups.items():
        n = max(1, len(runs))
        items = defaultdict(list)
        for r in runs:
            for p in r["purchases"]:
                label = p.get("name", "?") + (f" {p['track']}" if p.get("track") else "")
                items[(KIND_LABELS.get(p.get("kind"), p.get("kind")), label)].append(p)
        top = sorted(items.items(), key=lambda kv: -len(kv[1]))[:8]
        for (kind, label), ps in top:
            rows.append(
                f"<tr><td>{html.escape(variant)}</td><td>{html.escape(kind)}</td><td>{html.escape(label)}</td>"
                f"<td>{len(ps) / n:.2f}</td><td>{_median([p.get('after_level', 0) for p in ps]):.0f}</td>"
                f"<td>{_median([p.get('price', 0) for p in ps]):.0f}</td></tr>"
            )
    return (
        "<table><tr><th>variant</th><th>kind</th><th>item</th><th>per playthrough</th>"
        "<th>after level (median)</th><th>price (median)</th></tr>" + "".join(rows) + "</table>"
    )


def _telling_line(tail):
    """The bot's own word on why it stopped when it gave one, else the last line."""
    for line in reversed(tail):
        if "[Bot] done:" in line:
            return line
    return next((l for l in reversed(tail) if l.strip()), "(no log)")


def failed_table(results, limit=100):
    bad = [r for r in results if r["status"] != OK]
    if not bad:
        return "<p>None: every playthrough finished every level.</p>"
    rows = []
    for r in bad[:limit]:
        p = r["plan"]
        last = _telling_line(r["log_tail"])
        rows.append(
            f"<tr><td>{html.escape(p['variant'])}</td><td>{p['player']}</td><td>{p['seed']}</td>"
            f"<td class='status'>{html.escape(r['status'])}</td><td>{html.escape(r['detail'])}</td>"
            f"<td class='log'>{html.escape(last)}<details><summary>replay, and the last "
            f"{len(r['log_tail'])} log lines</summary><pre class='cmd'>{html.escape(p['command'])}</pre>"
            f"<pre>{html.escape(chr(10).join(r['log_tail']))}</pre></details></td></tr>"
        )
    more = f"<p>… and {len(bad) - limit} more in runs.csv.</p>" if len(bad) > limit else ""
    return (
        "<table><tr><th>variant</th><th>player</th><th>seed</th><th>status</th><th>what happened</th>"
        "<th>from its log</th></tr>" + "".join(rows) + "</table>" + more
    )


CSS = """
body { font-family: DejaVu Sans, Arial, sans-serif; margin: 24px 32px; color: #222; max-width: 1500px; }
h1 { margin-bottom: 4px; } h2 { margin-top: 36px; border-bottom: 2px solid #ddd; padding-bottom: 4px; }
.meta { color: #555; } table { border-collapse: collapse; margin: 8px 0; font-size: 14px; }
td, th { border: 1px solid #ccc; padding: 4px 8px; text-align: right; vertical-align: top; }
th { background: #f0f0f0; } td.log { text-align: left; font-family: DejaVu Sans Mono, monospace; font-size: 12px; } td:first-child { text-align: left; font-weight: bold; }
tr.bad td { background: #fdecea; } td.status { color: #b71c1c; font-weight: bold; text-align: left; }
.warn { background: #fff4e5; border-left: 5px solid #f57c00; padding: 8px 12px; margin: 6px 0; }
.fine { background: #edf7ed; border-left: 5px solid #2e7d32; padding: 8px 12px; }
img { max-width: 100%; display: block; margin: 8px 0; } pre { text-align: left; font-size: 12px;
white-space: pre-wrap; max-width: 900px; } pre.cmd { background: #f6f6f6; padding: 4px; }
.note { color: #555; font-size: 14px; max-width: 1000px; }
"""


def vary_text(vary):
    vehicles = vary.get("vehicles")
    if vehicles is None:
        v = "half keep their own choices, half one catalogue vehicle each"
    else:
        v = "one of " + ", ".join("own choice" if x == -1 else str(x) for x in vehicles)
    return (
        f"Players vary: the vehicle ({v}); {vary['shop'] * 100:.0f}% shop between levels; ad fill "
        f"{vary['fill_rate'][0]:g}-{vary['fill_rate'][1]:g}; ad latency {vary['latency_s'][0]:g}-"
        f"{vary['latency_s'][1]:g} s. Every player plays under every variant."
    )


def render(plan, results, meta):
    """The report page as text."""
    variants = [v["name"] for v in plan["variants"]]
    levels = plan["levels"]
    asked = levels[1] - levels[0] + 1
    groups = _by_variant(results, variants)
    colours = _colours(variants)
    figures = {v: variant_figures(groups[v], asked) for v in variants}
    warnings = []
    for v in variants:
        for w in warnings_for(v, groups[v], figures[v], levels):
            warnings.append(f"<div class='warn'><b>{html.escape(v)}</b>: {html.escape(w)}</div>")
    descriptions = "".join(
        f"<li><b>{html.escape(v['name'])}</b>{': ' + html.escape(v['description']) if v['description'] else ''}</li>"
        for v in plan["variants"]
    )
    charts = [
        ("Coins over the levels",
         "The balance as players leave each level (after its payout, before the next garage visit), and what the level paid.",
         coins_chart(groups, levels, colours)),
        ("Level time per vehicle",
         "Median game seconds from the start to the finish of a level, for the attempts that finished, by the vehicle driven.",
         level_time_chart(groups, levels)),
        ("Where the falls happen",
         "Every fall into a fail zone, placed along the level's length; the count per level is in brackets.",
         falls_chart(groups, levels)),
        ("Ads",
         "Full-screen ads shown per playthrough, per level and per variant; the black marks are the ads the game asked for "
         "(the pacing rules turn some down).",
         ads_chart(groups, levels, colours)),
        ("What was bought when",
         "Purchases, upgrades and gifts per playthrough, by the last level finished before them.",
         purchases_chart(groups, levels)),
    ]
    chart_html = "".join(
        f"<h2>{html.escape(t)}</h2><p class='note'>{html.escape(n)}</p><img alt='{html.escape(t)}' src='data:image/png;base64,{img}'>"
        for t, n, img in charts
    )
    return f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Wreckyard balance lab: {html.escape(meta['title'])}</title>
<style>{CSS}</style></head><body>
<h1>Wreckyard balance lab</h1>
<p class="meta">{len(results)} playthroughs of levels {levels[0]}-{levels[1]} under {len(variants)} variant(s),
lab seed {plan['lab_seed']}. {html.escape(meta.get('when', ''))}</p>
<ul>{descriptions}</ul>
<p class="meta">{html.escape(vary_text(plan['vary']))}</p>
<h2>At a glance</h2>
{glance_table(groups, figures)}
{''.join(warnings) or "<div class='fine'>Nothing unusual: every playthrough finished and every ad was watched.</div>"}
{chart_html}
<h2>Most bought</h2>
{top_items_table(groups)}
<h2>Failed playthroughs</h2>
<p class="note">A playthrough that crashed, hung past its wall-time limit or did not finish its levels. Its command line
replays it exactly (same seed, same settings).</p>
{failed_table(results)}
<p class="note">Tables beside this page: results.csv (one row per playthrough and level), runs.csv, falls.csv,
purchases.csv, ads.csv.</p>
</body></html>
"""
