#!/usr/bin/env bash
# Seams between tracks as a listener hears them: this player, audacious and qmmp
# each play three consecutive tone tracks of distinct pitch (440, 660, 880 Hz)
# through one PulseAudio server whose only sink is a null sink, under one Xvfb,
# and the sink's monitor is recorded with parec (16-bit stereo at the sink's
# 44.1 kHz, so the recording is exactly what the sink mixed). Track sets: WAV of
# 2.0 s (a multiple of the 500 ms poll) and of 2.3 s, LAME MP3 (with the
# encoder's delay and padding in its header) of both lengths, FLAC, Ogg Vorbis,
# and WAV at 44.1, 48, 44.1 kHz. Every set is played by the three players in
# turn, then all of it again with two busy loops on the two cores.
#
# From each recording bench/gapless_analyse.py reports every quiet run (left
# channel under -60 dBFS for over 2 ms) at the seams and inside the tracks, from
# the first sound to the end of the third tone, and the order of the tones.
#
# Ours is started with the first file; second starts hand it the 2nd and 3rd
# (appended, ticked); a click on the first entry makes it current and a click
# on "Play" starts it. The others get the three files on their command line.
#
# Title timing (ours): `xprop -spy` on the main window prints every change of
# _NET_WM_NAME, stamped on CLOCK_MONOTONIC as it arrives. The recording is put on
# the same clock: parec runs with --latency-msec=5, so the sink mixes and the
# monitor delivers in blocks of about 5 ms, and the arrival time of each chunk is
# stamped; frame 0 was mixed at the earliest "arrival - frames so far / rate" of
# all chunks (no frame arrives before it is mixed). Each seam's sound change is
# then a time on that clock, and the title change is compared with the end of
# the previous track's sound and with the start of the next one's. The
# uncertainty is a few ms: the sink's mixing block (about 5 ms), one chunk's
# transport from the server (under 1 ms idle), the zero-crossing seam position
# (one period, under 2.3 ms), and the title's way through the X server and xprop. The sound times are when the null
# sink took the frames from the player; a real device plays them later by the
# sink's latency, which is printed as well.
#
# Pause and Stop latency (ours): one 10 s tone; Play, Pause, Continue, Stop three
# times over. A click is a press, then the release that makes it a click, sent by
# `xdotool mouseup` timed on the same clock (it runs 5-10 ms); the latency runs
# from the moment that xdotool returns (its event is with the X server then) to
# the last sound before a quiet stretch of at least 200 ms.
#
# qmmp runs in a mount namespace of its own (unshare; as root, or with user
# namespaces for others), see below.
#
#   bench/gapless.sh        (run from the repository; installs and builds what it
#                            needs; about 12 minutes; QUILBY_BUILD_DIR names the build
#                            folder, default build; QUILBY_GAPLESS_KEEP=DIR keeps the
#                            recordings, time stamps and results in DIR)
set -euo pipefail
cd "$(dirname "$0")/.."

QUILBY_EXTRA_PACKAGES="audacious qmmp xdotool sox libsox-fmt-mp3 lame pulseaudio pulseaudio-utils x11-utils python3" \
  bash scripts/install-deps.sh
analyse=(python3 "$PWD/bench/gapless_analyse.py")
"${analyse[@]}" --self-test >/dev/null || { "${analyse[@]}" --self-test; exit 1; }

build=$(realpath -m "${QUILBY_BUILD_DIR:-build}")
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target QuilbyMP3Player quilby_audio -j"$(nproc)" >/dev/null
player=$build/QuilbyMP3Player

work=$(mktemp -d -p /var/tmp gapless.XXXXXX)
results=$work/results.jsonl
declare -A live=()  # every process started here, by id, until it has been stopped
started() { live[$1]=1; }
stop() {
  local p
  for p; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
    unset "live[$p]"
  done
}
cleanup() {
  [ "$BASHPID" = "$$" ] || exit 1  # a subshell that was hit before it shed our traps
  local p
  for p in "${!live[@]}"; do stop "$p"; done
  [ -n "${QUILBY_GAPLESS_KEEP:-}" ] && cp -a "$work" "$QUILBY_GAPLESS_KEEP"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A home of our own: the players' settings, playlists and caches stay in it, and
# no running session (its D-Bus, its audacious) hears of us.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
# qmmp's single-instance socket is /tmp/qmmp.sock.UID, whatever the environment:
# while a qmmp of another session runs, ours would hand it our files and quit. So
# qmmp runs in a mount namespace with a /tmp of its own (and our files live elsewhere).
if [ "$(id -u)" -eq 0 ]; then own_tmp=(unshare --mount); else own_tmp=(unshare --map-root-user --mount); fi
own_tmp+=(sh -c 'mount -t tmpfs tmpfs /tmp && exec "$0" "$@"')
chmod 700 "$XDG_RUNTIME_DIR"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
started $!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

# Shared memory off: with memfd blocks from several clients in turn, PulseAudio
# 16.1 aborts on a pool assertion in the middle of a run.
rate=44100
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --disable-shm=yes --log-target=stderr \
  -L "module-null-sink sink_name=capture rate=$rate format=s16le channels=2" \
  -L "module-native-protocol-unix auth-anonymous=1" 2>"$work/pulse.log" &
started $!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null

# The tracks: sines at -6 dBFS, stereo, starting at phase 0.
tones=(440 660 880)
freqs=$(IFS=,; echo "${tones[*]}")
media=$work/media
mkdir -p "$media"
sets=()
declare -A set_files=() set_seconds=()
make_set() {  # NAME SECONDS EXT RATE1 RATE2 RATE3
  local name=$1 seconds=$2 ext=$3 i files=()
  shift 3
  for i in 1 2 3; do
    local base=$media/${name//[^A-Za-z0-9]/-}-$i wav rate=$1
    shift
    wav=$base.wav
    sox -n -r "$rate" -c 2 -b 16 "$wav" synth "$seconds" sine "${tones[i - 1]}" gain -6
    case $ext in
      mp3) lame --quiet -b 192 "$wav" "$base.mp3" ;;
      flac | ogg) sox "$wav" "$base.$ext" ;;
    esac
    files+=("$base.$ext")
  done
  sets+=("$name")
  set_files[$name]="${files[*]}"
  set_seconds[$name]=$seconds
}
make_set "WAV 2.0 s" 2.0 wav 44100 44100 44100
make_set "WAV 2.3 s" 2.3 wav 44100 44100 44100
make_set "MP3 2.0 s" 2.0 mp3 44100 44100 44100
make_set "MP3 2.3 s" 2.3 mp3 44100 44100 44100
make_set "FLAC 2.0 s" 2.0 flac 44100 44100 44100
make_set "Ogg 2.0 s" 2.0 ogg 44100 44100 44100
make_set "WAV 44.1/48/44.1 kHz" 2.0 wav 44100 48000 44100
long=$media/long.wav
sox -n -r 44100 -c 2 -b 16 "$long" synth 10 sine 440 gain -6

run_player() {  # NAME ARG...
  if [ "$1" = qmmp ]; then exec "${own_tmp[@]}" "$@"; else exec "$@"; fi
}

# First starts build the players' plugin caches; every measured start begins
# from this primed home again.
for p in audacious qmmp; do
  run_player "$p" >/dev/null 2>&1 &
  pid=$!
  started $pid
  sleep 5
  stop $pid
done
cp -a "$HOME" "$work/primed"
reset_home() { rm -rf "$HOME" && cp -a "$work/primed" "$HOME"; }

# Recording the monitor: parec writes into a pipe that the analyser's stamper
# reads, copying the sound to $1.raw and its chunks' arrival times to $1.times.
rec_pid="" stamper_pid=""
record_start() {
  mkfifo "$1.fifo"
  "${analyse[@]}" stamp-chunks "$1.raw" <"$1.fifo" >"$1.times" &
  stamper_pid=$!
  started $stamper_pid
  parec -d capture.monitor --raw --format=s16le --rate=$rate --channels=2 --latency-msec=5 >"$1.fifo" &
  rec_pid=$!
  started $rec_pid
  sleep 0.3
}
record_stop() {
  stop "$rec_pid"
  wait "$stamper_pid" 2>/dev/null || true
  unset "live[$stamper_pid]"
}
# Waits until the process $1 has a stream on the sink.
sound_flows() {
  for _ in $(seq 150); do
    pactl list sink-inputs | grep -q "application.process.id = \"$1\"" && return 0
    sleep 0.1
  done
  echo "no sound from process $1 ($(cat "/proc/$1/comm" 2>/dev/null))" >&2
  return 1
}
sink_latency() { pactl list sinks | sed -n 's/^[[:space:]]*Latency: //p' | head -1; }
seconds_of() { python3 -c "import sys; print(sum(map(float, sys.argv[1:])))" "$@"; }

# Ours: start, hand over, make the first entry current, Play; returns with the
# window's id in $win and the process in $pid.
start_ours() {  # FILE...
  env SDL_AUDIODRIVER=pulseaudio "$player" "$1" >>"$work/ours.log" 2>&1 &
  pid=$!
  started $pid
  win=$(timeout 20 xdotool search --sync --all --pid "$pid" --name '^Quilby MP3 Player$' | head -1)
  [ -n "$win" ] || { echo "our window did not appear" >&2; return 1; }
  shift
  local f
  for f; do timeout 10 env SDL_AUDIODRIVER=pulseaudio "$player" "$f" >>"$work/ours.log" 2>&1; done
}
# A click on the window's client point X Y. The button's release is the click;
# the time stamp is taken when xdotool has sent it and returns.
click() {  # NAME X Y
  xdotool mousemove --window "$win" "$2" "$3" mousedown 1
  sleep 0.05
  "${analyse[@]}" timed "$1" -- xdotool mouseup 1 >>"$out.clicks"
}

run_set() {  # PLAYER SET LOAD
  local who=$1 name=$2 load=$3 files names seconds spy="" stamper
  read -r -a files <<<"${set_files[$name]}"
  names=$(for f in "${files[@]}"; do basename "$f"; done | paste -sd,)
  # Room for seams of half a second and for stalls under load.
  seconds=$(seconds_of "${set_seconds[$name]}" "${set_seconds[$name]}" "${set_seconds[$name]}" 6)
  out=$work/$who-${name//[^A-Za-z0-9]/-}-$load
  reset_home
  record_start "$out"
  if [ "$who" = quilby ]; then
    start_ours "${files[@]}"
    mkfifo "$out.titles.fifo"
    "${analyse[@]}" stamp-lines <"$out.titles.fifo" >"$out.titles" &
    stamper=$!
    started $stamper
    stdbuf -oL xprop -spy -id "$win" _NET_WM_NAME >"$out.titles.fifo" &
    spy=$!
    started $spy
    sleep 0.3
    xdotool mousemove --window "$win" 200 6 click 1  # the first entry becomes current
    sleep 0.2
    click Play 14 461
    sound_flows "$pid" || true
  else
    run_player "$who" "${files[@]}" >>"$work/$who.log" 2>&1 &
    pid=$!
    started $pid
    sound_flows "$pid" || true
  fi
  sleep 1
  local latency
  latency=$(sink_latency)
  sleep "$(seconds_of "$seconds" -1)"
  record_stop
  if [ -n "$spy" ]; then
    stop "$spy"
    wait "$stamper" 2>/dev/null || true
    unset "live[$stamper]"
  fi
  stop "$pid"
  "${analyse[@]}" seams "$out.raw" --rate $rate --times "$out.times" --freqs "$freqs" --names "$names" \
    ${spy:+--titles "$out.titles"} --label "player=$who" --label "set=$name" --label "load=$load" \
    --label "sink_latency=$latency" >>"$results"
}

run_latency() {  # LOAD
  out=$work/quilby-latency-$1
  reset_home
  record_start "$out"
  start_ours "$long"
  : >"$out.clicks"
  for _ in 1 2 3; do
    click Play 14 461
    sleep 1.5
    click Pause 89 461
    sleep 1
    click Continue 89 461
    sleep 1.5
    click Stop 161 461
    sleep 1
  done
  record_stop
  stop "$pid"
  "${analyse[@]}" latency "$out.raw" --rate $rate --times "$out.times" --clicks "$out.clicks" \
    --label player=quilby --label "load=$1" >>"$results"
}

run_all() {  # LOAD
  local name who
  for name in "${sets[@]}"; do
    for who in ${QUILBY_GAPLESS_PLAYERS:-quilby audacious qmmp}; do
      echo "$1: $who, $name" >&2
      run_set "$who" "$name" "$1"
    done
  done
  run_latency "$1"
}

run_all idle
busy=()
for _ in 1 2; do
  sh -c 'while :; do :; done' &
  busy+=($!)
  started $!
done
run_all load
stop "${busy[@]}"

echo "output: PulseAudio null sink at $rate Hz for all three (SDL_AUDIODRIVER=pulseaudio for ours);"
echo "quiet run: left channel under -60 dBFS for over 2 ms; load: two busy loops on the 2 cores"
echo
"${analyse[@]}" table "$results"
