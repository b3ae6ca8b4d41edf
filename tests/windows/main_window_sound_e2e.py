#!/usr/bin/env python3
"""The player under Wine as a user hears it: the program started with an MP3 (a 440 Hz tone), a
second start handing it a WAV (a 660 Hz tone, made here), a click on "Play" and later on "Stop".
The sound server's default sink is recorded through its monitor with parec all the while, and
the window's title is followed with xprop; both are put on one clock.

With no entry current, Play starts the last one, the WAV; at its end the list goes on to the MP3
and from there, wrapping, to the WAV again, during which Stop is clicked. What must be heard:
the WAV's tone whole, then the MP3's whole, then the WAV's again, and after Stop nothing within
STOP_WITHIN seconds; while each tone is heard the title names its file; after Stop the title no
longer says "Playing:". The tones are told apart by the time between the signal's zero
crossings, half a period each, so every half period is placed on the time line.

    main_window_sound_e2e.py PROGRAM.exe TONE440.mp3
"""

import array
import math
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import wave

RATE = 48000
WAV_HZ, WAV_SECONDS = 660, 5.0
MP3_HZ, MP3_SECONDS = 440, 1.0
TITLE = "Quilby MP3 Player"
PLAYING = TITLE + ": Playing:  "

# A half period within 8 % of the tone's counts as the tone; 440 and 660 Hz are 50 % apart.
PITCH_TOLERANCE = 0.08
# A crossing counts once the signal has passed this level on the other side (the tones are at
# half the full scale, 16384); the silence between and after them is exactly zero.
LEVEL = 1000
# Runs of a tone shorter than this are a tone's edge or the join of two tracks, not a hearing.
SHORTEST_RUN = 0.02

# On an idle machine the window and the sound keep within some 50 ms of each other and no frame
# is lost. Wine's audio driver keeps only some 30 ms queued at the sound server, though, and
# under load (two busy loops, and more beside, on 2 cores) Wine and its window wait their turn:
# what was seen there sets the bounds below.
#
# The server runs dry and plays silence for a while (up to 1.9 s seen), after which the track
# goes on; two stretches of one tone with a silence shorter than this between them are one
# hearing of it.
DRY_SECONDS = 2.5
# A track is heard whole when its tone spans its length, less this (the encoder's delay and
# padding of the MP3, which its decoder takes away, and the first and last half period, which
# the crossings cannot see), and sounds no longer than its length and this (a block heard twice
# as the stream starts anew after running dry).
WHOLE_TOLERANCE = 0.06
# Where it ran dry, up to as many frames as the silence lasted are missed (0.31 s of the 1 s MP3
# seen), but never most of a track: it sounds at least this share of its length.
MOSTLY = 0.6
# The title names a file as its track is started, a moment before it is heard (Wine's stream
# starting: up to 1.12 s seen), and the next one once the end has been heard (up to 1.50 s late
# seen): within these before and after the sound begins. From then until the sound ends it
# names the file.
TITLE_AHEAD = 1.5
TITLE_BEHIND = 2.0
# Once playing, the window follows Wine's clock, which counts as heard the silence before the
# first sound and where the server ran dry: the title may turn, and leave a file, ahead of the
# sound by as much as those silences so far, and this (the recording's clock).
TITLE_EARLY = 0.3
# From the click on "Stop" to the last sound heard, and to the title without "Playing:": the
# pointer's way to the window, the window's turn (up to 1.49 s seen), the stop of the stream and
# what the sink had already taken.
STOP_WITHIN = 1.5


def fail(message):
    print("FAILED: " + message)
    fail.count += 1


fail.count = 0


def run(*command, **options):
    return subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True, **options)


def make_wav(path):
    frames = int(WAV_SECONDS * RATE)
    tone = array.array("h", (int(16384 * math.sin(2 * math.pi * WAV_HZ * i / RATE)) for i in range(frames)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(tone.tobytes())


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Recorder:
    """parec on the default sink's monitor: 16-bit mono samples, each chunk's arrival noted so
    that a sample's index can be put on the clock of time.monotonic()."""

    def __init__(self):
        self.process = subprocess.Popen(
            ["parec", "-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le", "--channels=1",
             "--rate=%d" % RATE, "--latency-msec=20"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.data = bytearray()
        self.arrivals = []  # (time, samples recorded by then)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        while True:
            chunk = os.read(self.process.stdout.fileno(), 4096)
            arrived = time.monotonic()
            if not chunk:
                return
            self.data += chunk
            self.arrivals.append((arrived, len(self.data) // 2))

    def start(self, after):
        """The time of sample 0, from the chunks that end after sample `after`. The sink renders
        ahead of its clock by as much as its players ask for as their latency, and hands that
        to its monitor at once: a sample arrives never later than it is heard, less that, but
        may arrive later when the machine is busy. While only the silence plays that is some
        100 ms, while the player plays 5 ms: the chunks from then on are the ones to go by."""
        return min(arrived - count / RATE for arrived, count in self.arrivals if count > after)

    def stop(self):
        self.process.terminate()
        self.thread.join(5)
        self.process.wait(5)
        return array.array("h", self.data[: len(self.data) // 2 * 2])


class TitleWatch:
    """The window's title as it changes, as (time, title) pairs: xprop tells every change of the
    window's name as it comes."""

    def __init__(self, window):
        self.process = subprocess.Popen(["xprop", "-notype", "-spy", "-id", window, "_NET_WM_NAME"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
        self.reads = []
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        for line in self.process.stdout:
            value = line.rstrip("\n").partition(" = ")[2]
            if value.startswith('"') and value.endswith('"'):
                self.reads.append((time.monotonic(), value[1:-1]))

    def played(self):
        """The files the title has named as playing, in order, each change once."""
        names = []
        for _, title in list(self.reads):
            if title.startswith(PLAYING) and (not names or names[-1] != title[len(PLAYING):]):
                names.append(title[len(PLAYING):])
        return names

    def during(self, begin, end):
        """The titles shown at some moment from `begin` to `end`."""
        return set(title for n, (at, title) in enumerate(self.reads)
                   if at <= end and (n + 1 == len(self.reads) or self.reads[n + 1][0] > begin))

    def stop(self):
        self.process.terminate()
        self.thread.join(5)
        self.process.wait(5)


def hearings(samples):
    """The tones heard, in order: (hertz, first sample, last sample, samples sounding)."""
    crossings = []
    side = 0
    for i, value in enumerate(samples):
        if value > LEVEL and side <= 0:
            if side < 0:
                crossings.append(i)
            side = 1
        elif value < -LEVEL and side >= 0:
            if side > 0:
                crossings.append(i)
            side = -1
    runs = []  # [hertz, first, last, sounding] of half periods of one tone, back to back
    for begin, end in zip(crossings, crossings[1:]):
        hertz = next((hz for hz in (WAV_HZ, MP3_HZ) if abs((end - begin) * 2 * hz / RATE - 1) < PITCH_TOLERANCE), 0)
        if hertz and runs and runs[-1][0] == hertz and runs[-1][2] == begin:
            runs[-1][2] = end
            runs[-1][3] += end - begin
        elif hertz:
            runs.append([hertz, begin, end, end - begin])
    heard = []
    for run_ in (r for r in runs if r[3] >= SHORTEST_RUN * RATE):
        if heard and heard[-1][0] == run_[0] and run_[1] - heard[-1][2] < DRY_SECONDS * RATE:
            heard[-1][2] = run_[2]
            heard[-1][3] += run_[3]
        else:
            heard.append(run_)
    return heard


def main():
    program, mp3 = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="quilby-sound-e2e.")
    wav = os.path.join(work, "tone660.wav")
    make_wav(wav)
    names = {WAV_HZ: "tone660.wav", MP3_HZ: os.path.basename(mp3)}
    lengths = {WAV_HZ: WAV_SECONDS, MP3_HZ: MP3_SECONDS}

    recorder = Recorder()
    log = open(os.path.join(work, "program.log"), "w")
    player = subprocess.Popen(["wine", program, windows_path(mp3)], stdin=subprocess.DEVNULL, stdout=log,
                              stderr=subprocess.STDOUT)
    watch = clicked_stop = None
    try:
        found = run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % TITLE, timeout=30)
        window = found.stdout.split()[0] if found.stdout.split() else None
        if not window:
            fail("no window")
            return
        # A second start hands its file over to the running copy and ends at once.
        handed = run("wine", program, windows_path(wav), timeout=30)
        if handed.returncode != 0:
            fail("the second start ended with %d" % handed.returncode)
        windows = run("xdotool", "search", "--name", "^%s" % TITLE).stdout.split()
        if len(windows) != 1:
            fail("windows after the second start: %d" % len(windows))
        geometry = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", window).stdout.split())
        left, top = int(geometry["X"]), int(geometry["Y"])

        watch = TitleWatch(window)
        clicked_play = time.monotonic()
        run("xdotool", "mousemove", str(left + 18), str(top + 464), "click", "1")
        limit = time.monotonic() + 20
        expected = [names[WAV_HZ], names[MP3_HZ], names[WAV_HZ]]
        while watch.played() != expected and time.monotonic() < limit:
            time.sleep(0.05)
        if watch.played() == expected:
            # Into the WAV heard again, with the title ahead of the sound or behind it, before
            # Stop's way: the WAV lasts longer than the title's lag, this and that way.
            time.sleep(1.2)
            clicked_stop = time.monotonic()
            run("xdotool", "mousemove", str(left + 160), str(top + 464), "click", "1")
        else:
            fail("the title named as playing: %s" % watch.played())
        time.sleep(STOP_WITHIN + 1)
    finally:
        if watch:
            watch.stop()
        samples = recorder.stop()
        run("wine", "taskkill", "/im", "QuilbyMP3Player.exe", timeout=30)
        try:
            player.wait(30)
        except subprocess.TimeoutExpired:
            player.kill()
        log.close()
        shutil.rmtree(work, ignore_errors=True)
    if not watch:
        return

    heard = hearings(samples)
    start = recorder.start(heard[0][1] if heard else 0)

    def clock(index):
        return start + index / RATE

    shown = ", ".join("%d Hz %.3f-%.3f s (sounding %.3f s)" % (hz, clock(a) - clicked_play, clock(b) - clicked_play, n / RATE)
                      for hz, a, b, n in heard)
    print("heard (from the click on Play): " + shown)
    changes = [(at, title) for n, (at, title) in enumerate(watch.reads) if n == 0 or watch.reads[n - 1][1] != title]
    print("titles (from the click on Play): " + ", ".join("%.3f s %r" % (at - clicked_play, title) for at, title in changes))
    if fail.count:
        return
    if [hz for hz, *_ in heard] != [WAV_HZ, MP3_HZ, WAV_HZ]:
        fail("the tones heard were not the WAV's, the MP3's and the WAV's again")
        return
    if clock(heard[0][1]) < clicked_play:
        fail("a tone before Play")
    # Wine's clock counts the silence before the first sound as heard, and frames as long as it
    # may be missed, as where the server ran dry.
    turns = [at for at, title in changes if title.startswith(PLAYING)]
    dry = max(0.0, clock(heard[0][1]) - turns[0])
    for n, (hz, first, last, sounding) in enumerate(heard[:2]):
        span, length = (last - first) / RATE, lengths[hz]
        missed = WHOLE_TOLERANCE + (dry if n == 0 else 0)
        if span < length - missed or not MOSTLY * length <= sounding / RATE <= length + WHOLE_TOLERANCE:
            fail("%s: heard over %.3f s, sounding %.3f s, of %.3f s" % (names[hz], span, sounding / RATE, length))
    # The title turns to each file as its sound starts, and names it until the sound ends.
    for n, ((hz, first, last, sounding), turned) in enumerate(zip(heard, turns)):
        early = TITLE_EARLY + dry
        dry += (last - first - sounding) / RATE
        late = turned - clock(first)
        print("the title named %s %.3f s after its sound began" % (names[hz], late))
        if not -(TITLE_AHEAD if n == 0 else early) <= late <= TITLE_BEHIND:
            fail("the title named %s %.3f s after its sound began" % (names[hz], late))
        until = clock(last) - TITLE_EARLY - dry
        if turned < until and watch.during(turned, until) != {PLAYING + names[hz]}:
            fail("while %s was heard the title read: %s" % (names[hz], sorted(watch.during(turned, until))))

    # Stop: silence soon, and for the rest of the recording; the title says so.
    loud = [i for i, value in enumerate(samples) if abs(value) > LEVEL]
    quiet = clock(loud[-1]) - clicked_stop
    print("the last sound %.3f s after the click on Stop" % quiet)
    if quiet > STOP_WITHIN:
        fail("sound %.3f s after Stop" % quiet)
    if clock(len(samples)) - clicked_stop < STOP_WITHIN + 0.5:
        fail("the recording ended %.3f s after Stop" % (clock(len(samples)) - clicked_stop))
    after = watch.during(clicked_stop + STOP_WITHIN, clock(len(samples)))
    if after != {TITLE}:
        fail("the title after Stop: %s" % sorted(after))

if __name__ == "__main__":
    main()
    if fail.count == 0:
        print("sound under Wine: the WAV and then the MP3 heard whole, each under its title; Stop silences")
    sys.exit(fail.count)
