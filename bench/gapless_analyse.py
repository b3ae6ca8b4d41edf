#!/usr/bin/env python3
"""Reads what bench/gapless.sh recorded from the null sink's monitor and says
where the sound stopped and which tone played when.

Sub-commands (plain Python 3, standard library only):
  stamp-chunks RAW        copy standard input (parec's raw output) to RAW and print
                          "<monotonic seconds> <bytes so far>" for every chunk read
  stamp-lines             print every line of standard input after its monotonic time
  timed NAME -- CMD...    run CMD; print "NAME <monotonic before> <monotonic after>"
  seams RAW ...           quiet runs at the seams and inside tracks, pitch order,
                          title change against the sound change: one JSON line
  latency RAW ...         Pause and Stop clicks against the last sound: one JSON line
  table RESULTS           the tables of a run, from the JSON lines
  --self-test             the analysis checked on recordings made with sox

A quiet run is a run of samples (left channel) whose absolute value stays under
the threshold (-60 dBFS) for longer than 2 ms. The tone of each stretch is found
from the spacing of upward zero crossings (steps across zero smaller than the
threshold are noise and skipped): each cycle's frequency is matched to
the nearest expected tone within 6 %; stretches of fewer than 8 matching cycles
are noise. Only the sound from the first non-quiet sample to the end of the
expected number of tones counts (a player that wraps round to the first track
afterwards is not held against it).

Clock: the recording is put on CLOCK_MONOTONIC through the arrival times of its
chunks. A frame cannot arrive before the sink has mixed it, so the earliest
"arrival minus frames so far / rate" over all chunks is the mixing time of frame
0; the sound time of frame n is that plus n / rate. That is the moment the null
sink took the frame from the player; a real device would play it later by the
sink's latency, which the script reports beside the figures.
"""

import argparse
import array
import json
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

QUIET_DB = -60.0
MIN_RUN_MS = 2.0
TONE_TOLERANCE = 0.06
MIN_CYCLES = 8


# --- time stamps ------------------------------------------------------------


def stamp_chunks(raw_path):
    total = 0
    with open(raw_path, "wb") as raw:
        while True:
            chunk = os.read(0, 65536)
            if not chunk:
                break
            now = time.monotonic()
            raw.write(chunk)
            total += len(chunk)
            print(f"{now:.6f} {total}", flush=True)


def stamp_lines():
    for line in sys.stdin:
        print(f"{time.monotonic():.6f} {line.rstrip()}", flush=True)


def timed(name, command):
    before = time.monotonic()
    subprocess.run(command, check=True)
    print(f"{name} {before:.6f} {time.monotonic():.6f}", flush=True)


# --- the recording ----------------------------------------------------------


class Recording:
    def __init__(self, path, rate, channels, fmt, times_path=None):
        data = open(path, "rb").read()
        samples = array.array("h" if fmt == "s16le" else "f")
        full = len(data) // (samples.itemsize * channels) * samples.itemsize * channels
        samples.frombytes(data[:full])
        if sys.byteorder != "little":
            samples.byteswap()
        self.x = samples[0::channels]
        self.rate = rate
        self.threshold = (32768.0 if fmt == "s16le" else 1.0) * 10 ** (QUIET_DB / 20)
        self.origin = None
        if times_path:
            frame_bytes = samples.itemsize * channels
            best = math.inf
            for line in open(times_path):
                arrived, total = line.split()
                best = min(best, float(arrived) - int(total) // frame_bytes / rate)
            self.origin = best if best < math.inf else None

    def seconds(self, frame):
        """Monotonic time at which the sink mixed this frame."""
        return self.origin + frame / self.rate

    def frame(self, seconds):
        return (seconds - self.origin) * self.rate

    def ms(self, frames):
        return round(1000.0 * frames / self.rate, 2)

    def quiet_runs(self, min_ms=MIN_RUN_MS):
        """(first, end) of every run of quiet samples longer than min_ms."""
        x, t = self.x, self.threshold
        least = self.rate * min_ms / 1000.0
        runs, start = [], None
        for i, v in enumerate(x):
            if -t < v < t:
                if start is None:
                    start = i
            elif start is not None:
                if i - start > least:
                    runs.append((start, i))
                start = None
        if start is not None and len(x) - start > least:
            runs.append((start, len(x)))
        return runs

    def first_sound(self):
        t = self.threshold
        return next((i for i, v in enumerate(self.x) if not -t < v < t), None)

    def sections(self, freqs):
        """Stretches of one tone: [first cycle start, last cycle end, tone index], in order."""
        x, rate, t = self.x, self.rate, self.threshold
        crossings, prev = [], x[0] if len(x) else 0
        for i in range(1, len(x)):
            v = x[i]
            # A step across zero smaller than the threshold is noise in a quiet stretch.
            if prev < 0 <= v and v - prev >= t:
                crossings.append(i - 1 + (-prev) / (v - prev))
            prev = v
        runs = []
        for a, b in zip(crossings, crossings[1:]):
            f = rate / (b - a)
            tone = min(range(len(freqs)), key=lambda k: abs(f / freqs[k] - 1))
            if abs(f / freqs[tone] - 1) > TONE_TOLERANCE:
                continue
            if runs and runs[-1][2] == tone and a == runs[-1][1]:
                runs[-1][1] = b
                runs[-1][3] += 1
            else:
                runs.append([a, b, tone, 1])
        merged = []
        for a, b, tone, cycles in runs:
            if cycles < MIN_CYCLES:
                continue
            if merged and merged[-1][2] == tone:
                merged[-1][1] = b
            else:
                merged.append([a, b, tone])
        return merged


# --- seams ------------------------------------------------------------------


def title_events(path):
    events = []
    for line in open(path):
        stamp, _, rest = line.partition(" ")
        if "=" in rest:
            events.append((float(stamp), rest.split("=", 1)[1].strip().strip('"')))
    return events


def analyse_seams(rec, freqs, names=None, titles=None):
    """Quiet runs at seams and inside tracks, the order of the tones, and (with a
    clock and title changes) each seam's title change against its sound."""
    sections = rec.sections(freqs)[: len(freqs)]
    start = rec.first_sound()
    result = {"tracks": len(freqs), "order": [s[2] + 1 for s in sections], "seam_runs": [], "inside_runs": []}
    result["order_ok"] = result["order"] == list(range(1, len(freqs) + 1))
    if start is None or not sections:
        return result
    end = sections[-1][1]
    period = [rec.rate / f for f in freqs]
    # Between two tones, widened by one cycle on either side: a quiet run in there is at the seam.
    windows = [(sections[i][1] - period[sections[i][2]], sections[i + 1][0] + period[sections[i + 1][2]])
               for i in range(len(sections) - 1)]
    gaps = {}  # seam -> [start of its first quiet run, end of its last]
    for first, last in rec.quiet_runs():
        if last <= start or first >= end:
            continue
        seam = next((i for i, (a, b) in enumerate(windows) if a <= first and last <= b), None)
        if seam is not None:
            result["seam_runs"].append([seam + 1, rec.ms(last - first)])
            gaps.setdefault(seam, [first, last])[1] = last
        else:
            track = next((i for i, s in enumerate(sections) if s[0] <= first < s[1]), len(sections) - 1)
            result["inside_runs"].append([track + 1, rec.ms(last - first), round((first - start) / rec.rate, 3)])
    # Each seam's sound: where the previous tone's sound ends and the next one's begins.
    seams = [gaps.get(i, [sections[i][1], sections[i + 1][0]]) for i in range(len(windows))]
    result["seam_frames"] = [[round(a), round(b)] for a, b in seams]
    if titles is not None and rec.origin is not None and names:
        events = title_events(titles)
        offsets = []
        for i, (stop, begin) in enumerate(seams):
            wanted = "Playing:  " + names[sections[i + 1][2]]
            near = [t for t, title in events if title.endswith(wanted)]
            if not near:
                offsets.append(None)
                continue
            t = min(near, key=lambda t: abs(t - rec.seconds(begin)))
            offsets.append([round(1000 * (t - rec.seconds(stop)), 1), round(1000 * (t - rec.seconds(begin)), 1)])
        result["title_offsets_ms"] = offsets
    return result


def analyse_latency(rec, clicks):
    """For every Pause and Stop click: ms from the click to the last sound before
    a quiet stretch of at least 200 ms."""
    runs = rec.quiet_runs(200.0)
    out = {"Pause": [], "Stop": []}
    for line in open(clicks):
        name, before, after = line.split()
        if name not in out:
            continue
        click = rec.frame(float(after))
        silence = next((r for r in runs if r[1] > click), None)
        if silence is None:
            out[name].append(None)
        else:
            out[name].append(round(1000 * (silence[0] - click) / rec.rate, 1))
    return out


# --- tables -----------------------------------------------------------------


def seam_cell(runs, seams):
    """The count, then each seam's quiet runs in ms, seam by seam: "3: 220.4+3.7 / 50.0 ms"."""
    if not runs:
        return "0"
    per_seam = ["+".join(f"{ms:.1f}" for seam, ms in runs if seam == i) or "0" for i in range(1, seams + 1)]
    return f"{len(runs)}: " + " / ".join(per_seam) + " ms"


def inside_cell(runs):
    if not runs:
        return "0"
    return f"{len(runs)}, longest {max(r[1] for r in runs):.1f} ms"


def table(path):
    rows = [json.loads(line) for line in open(path) if line.strip()]
    seams = [r for r in rows if r["kind"] == "seams"]
    print("| player | tracks | quiet runs at seams | quiet runs inside tracks | pitch order "
          "| seams, under load | inside, under load | order, under load |")
    print("|---|---|---|---|---|---|---|---|")
    keys = []
    for r in seams:
        if (r["player"], r["set"]) not in keys:
            keys.append((r["player"], r["set"]))
    for player, tracks in keys:
        cells = []
        for load in ("idle", "load"):
            r = next((r for r in seams if (r["player"], r["set"], r["load"]) == (player, tracks, load)), None)
            if r is None:
                cells += ["-", "-", "-"]
                continue
            order = ",".join(map(str, r["order"])) or "none"
            verdict = "OK " if r["order_ok"] else "WRONG " if len(r["order"]) == r["tracks"] else "INCOMPLETE "
            cells += [seam_cell(r["seam_runs"], len(r.get("seam_frames", []))), inside_cell(r["inside_runs"]),
                      verdict + order]
        print(f"| {player} | {tracks} | " + " | ".join(cells) + " |")
    timed_rows = [r for r in seams if r.get("title_offsets_ms")]
    if timed_rows:
        print()
        print("Title change after the sound change, per seam, in ms "
              "(against the end of the previous track's sound / the start of the next one's):")
        print()
        print("| player | tracks | load | seam 1 | seam 2 |")
        print("|---|---|---|---|---|")
        for r in timed_rows:
            cells = ["-" if o is None else f"{o[0]:+.1f} / {o[1]:+.1f}" for o in r["title_offsets_ms"]]
            print(f"| {r['player']} | {r['set']} | {r['load']} | " + " | ".join(cells) + " |")
    for r in (r for r in rows if r["kind"] == "latency"):
        parts = []
        for name in ("Pause", "Stop"):
            values = [v for v in r[name] if v is not None]
            shown = ", ".join(f"{v:g}" for v in values) or "none found"
            median = f"; median {statistics.median(values):g}" if values else ""
            parts.append(f"{name} {shown} ms{median}")
        print()
        print(f"{r['player']}, {r['load']}: click to last sound: " + "; ".join(parts))
    sinks = [int(r["sink_latency"].split()[0]) / 1000 for r in rows
             if r.get("player") == "quilby" and r.get("sink_latency", "").split()[:1] != []]
    if sinks:
        print()
        print(f"null sink's latency while ours played (what a real device would add to every sound time): "
              f"{min(sinks):.1f} to {max(sinks):.1f} ms")


# --- self-test --------------------------------------------------------------


def self_test():
    """Recordings of known shape made with sox, and what the analysis must find."""
    rate, freqs = 44100, [440.0, 660.0, 880.0]
    checks, failures = [], []

    def check(what, ok):
        print(("ok   " if ok else "FAIL ") + what)
        checks.append(what)
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as work:
        def tone(name, seconds, freq):
            path = os.path.join(work, name + ".wav")
            subprocess.run(["sox", "-R", "-n", "-r", str(rate), "-c", "2", "-b", "16", path,
                            "synth", str(seconds), "sine", str(freq), "gain", "-6"], check=True)
            return path

        def silence(name, seconds, noise_db=None):
            path = os.path.join(work, name + ".wav")
            shape = ["synth", str(seconds), "whitenoise", "gain", str(noise_db)] if noise_db else ["trim", "0", str(seconds)]
            subprocess.run(["sox", "-R", "-n", "-r", str(rate), "-c", "2", "-b", "16", path, *shape], check=True)
            return path

        def record(name, parts):
            path = os.path.join(work, name + ".raw")
            subprocess.run(["sox", *parts, "-t", "raw", "-e", "signed", "-b", "16", path], check=True)
            return Recording(path, rate, 2, "s16le")

        a, b, c = tone("a", 0.5, 440), tone("b", 0.5, 660), tone("c", 0.5, 880)
        b1, b2 = tone("b1", 0.25, 660), tone("b2", 0.25, 660)
        # Before and after the sound: noise under the threshold, as a real output may give.
        lead = silence("lead", 0.3, -70)
        gap5, gap1, drop = silence("gap5", 0.005), silence("gap1", 0.001), silence("drop", 0.010)

        # A gap of 5 ms at the first seam, none at the second; silence before and after.
        rec = record("gap5", [lead, a, gap5, b, c, lead])
        r = analyse_seams(rec, freqs)
        check("5 ms gap: order 1,2,3", r["order_ok"])
        check("5 ms gap: one quiet run at seam 1 of 5 ms (+-0.2)",
              len(r["seam_runs"]) == 1 and r["seam_runs"][0][0] == 1 and abs(r["seam_runs"][0][1] - 5.0) <= 0.2)
        check("5 ms gap: nothing inside the tracks; silence before and after ignored", r["inside_runs"] == [])
        truth = [(int(0.8 * rate), int(0.805 * rate)), (int(1.305 * rate), int(1.305 * rate))]
        check("seam positions within 3 ms", all(abs(f - t) <= 0.003 * rate
                                                for got, want in zip(r["seam_frames"], truth)
                                                for f, t in zip(got, want)))

        # A gap of 1 ms is no quiet run over 2 ms, but is measured when asked for.
        rec = record("gap1", [a, gap1, b, c])
        r = analyse_seams(rec, freqs)
        check("1 ms gap: not counted", r["seam_runs"] == [] and r["inside_runs"] == [] and r["order_ok"])
        runs = rec.quiet_runs(0.5)
        check("1 ms gap: measured as 1 ms with a 0.5 ms floor",
              len(runs) == 1 and abs(rec.ms(runs[0][1] - runs[0][0]) - 1.0) <= 0.1)

        # A drop-out of 10 ms inside the second track, seams without a gap.
        rec = record("drop", [a, b1, drop, b2, c])
        r = analyse_seams(rec, freqs)
        check("drop-out: order 1,2,3, no seam runs", r["order_ok"] and r["seam_runs"] == [])
        check("drop-out: one 10 ms run inside track 2 at 0.75 s",
              len(r["inside_runs"]) == 1 and r["inside_runs"][0][0] == 2
              and abs(r["inside_runs"][0][1] - 10.0) <= 0.2 and abs(r["inside_runs"][0][2] - 0.75) <= 0.002)

        # Wrong order, and a wrap round to the first track afterwards that is not counted.
        rec = record("order", [c, a, b, lead, a])
        r = analyse_seams(rec, freqs)
        check("wrong order is reported as 3,1,2", r["order"] == [3, 1, 2] and not r["order_ok"])
        rec = record("wrap", [a, b, c, lead, a])
        r = analyse_seams(rec, freqs)
        check("a wrap after the third track is ignored", r["order_ok"] and r["seam_runs"] == [] and r["inside_runs"] == [])

        # The clock: chunks that arrive late never move frame 0 later than the earliest one says.
        times = os.path.join(work, "times")
        with open(times, "w") as f:
            f.write(f"100.130 {4 * 4410}\n100.220 {4 * 8820}\n100.350 {4 * 13230}\n")
        rec = Recording(os.path.join(work, "wrap.raw"), rate, 2, "s16le", times)
        check("clock: frame 0 at 100.020", abs(rec.seconds(0) - 100.020) < 1e-9)
    print(f"{len(checks) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


# --- command line -----------------------------------------------------------


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = p.add_subparsers(dest="command", required=True)
    sub.add_parser("stamp-chunks").add_argument("raw")
    sub.add_parser("stamp-lines")
    t = sub.add_parser("timed")
    t.add_argument("name")
    t.add_argument("cmd", nargs=argparse.REMAINDER)
    for name in ("seams", "latency"):
        s = sub.add_parser(name)
        s.add_argument("raw")
        s.add_argument("--rate", type=int, required=True)
        s.add_argument("--channels", type=int, default=2)
        s.add_argument("--format", choices=["s16le", "float32le"], default="s16le")
        s.add_argument("--times", help="chunk arrival times from stamp-chunks")
        s.add_argument("--label", action="append", default=[], help="KEY=VALUE copied into the result")
        if name == "seams":
            s.add_argument("--freqs", required=True, help="the tracks' tones in Hz, in playing order")
            s.add_argument("--names", help="the tracks' file names, comma-separated")
            s.add_argument("--titles", help="time-stamped title changes from stamp-lines")
        else:
            s.add_argument("--clicks", required=True, help="lines of timed")
    sub.add_parser("table").add_argument("results")
    args = p.parse_args()
    if args.command == "stamp-chunks":
        stamp_chunks(args.raw)
    elif args.command == "stamp-lines":
        stamp_lines()
    elif args.command == "timed":
        timed(args.name, args.cmd[1:] if args.cmd[:1] == ["--"] else args.cmd)
    elif args.command == "table":
        table(args.results)
    else:
        rec = Recording(args.raw, args.rate, args.channels, args.format, args.times)
        if args.command == "seams":
            freqs = [float(f) for f in args.freqs.split(",")]
            names = args.names.split(",") if args.names else None
            result = analyse_seams(rec, freqs, names, args.titles)
        else:
            result = analyse_latency(rec, args.clicks)
        result["kind"] = args.command
        result.update(dict(kv.split("=", 1) for kv in args.label))
        print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
