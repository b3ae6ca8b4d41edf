#!/usr/bin/env bash
# The Windows build: installs what is missing, cross-builds the program and its tests with
# MinGW-w64 into build-win/, runs the tests under Wine, makes the installer
# build-win/QuilbyMP3Player-setup.exe and installs and uninstalls it silently under Wine.
#
# The tests run in a session of their own: a fresh Wine prefix inside build-win/, an X server
# (Xvfb, display $QUILBY_WIN_DISPLAY, default :91) and a PulseAudio server with a null sink
# that is kept busy (an idle null sink drops the leading silence of what starts on it), both
# only for this run, and a Wine server that stays up for the whole session (Wine's desktop
# process ends soon after the last window, and a second copy of a program would then not find
# the first one's windows).
#
#   scripts/windows.sh                  everything above
#   scripts/windows.sh session CMD...   builds, then runs CMD inside the session (e.g. ctest -R x;
#                                       check_installer SETUP.exe is there too)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-win

windows_packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 nsis googletest
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good xvfb xauth xdotool imagemagick
  pulseaudio pulseaudio-utils
)
QUILBY_EXTRA_PACKAGES="${windows_packages[*]}" bash scripts/install-deps.sh

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"

# --- The session -------------------------------------------------------------------------
export WINEPREFIX=$build/wine WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
display=${QUILBY_WIN_DISPLAY:-:91}
pulse=$build/pulse
pids=()

end_session() {
    wineserver -k 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap end_session EXIT

must() {
    "$@" >/dev/null 2>&1 || { echo "windows.sh: failed: $*" >&2; exit 1; }
}
must_not() {
    if "$@" >/dev/null 2>&1; then echo "windows.sh: should have failed: $*" >&2; exit 1; fi
}

wait_for() {  # wait_for SECONDS TEST...
    local tries=$(($1 * 10))
    shift
    until "$@"; do
        tries=$((tries - 1))
        if [ $tries -le 0 ]; then return 1; fi
        sleep 0.1
    done
}

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$build/xvfb.log" 2>&1 &
pids+=($!)
# A display that another server holds already makes this one end at once.
wait_for 10 test -S "/tmp/.X11-unix/X${display#:}" && sleep 0.5 && kill -0 "${pids[-1]}" 2>/dev/null ||
    { echo "windows.sh: no X server of our own on $display" >&2; cat "$build/xvfb.log"; exit 1; }
export DISPLAY=$display

rm -rf "$pulse"
mkdir -p "$pulse/home"
(cd "$pulse" && HOME=$pulse/home exec pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --use-pid-file=no --disable-shm=yes --log-target=stderr \
    -L "module-null-sink sink_name=capture rate=48000" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" >"$pulse/server.log" 2>&1) &
pids+=($!)
wait_for 10 test -S "$pulse/native" || { cat "$pulse/server.log"; exit 1; }
export PULSE_SERVER=unix:$pulse/native
# Silence, all the time, so that the sink never idles. At the default latency: a stream of 10 ms
# would let a new stream start at once (next to this one it may start up to a second late), but
# the sink then runs on such short blocks that Wine's driver, which keeps some 30 ms queued,
# ran it dry for seconds on a busy machine (the sound test through the window failed 6 of 26
# runs with two busy loops, against 30 of 30 at the default latency).
pacat --playback --raw /dev/zero >"$pulse/busy.log" 2>&1 &
pids+=($!)

rm -rf "$WINEPREFIX"
started=$(date +%s%N)
wineboot -i >"$build/wineboot.log" 2>&1
wineserver -w
echo "windows.sh: a fresh Wine prefix in $((($(date +%s%N) - started) / 1000000)) ms"
wineserver -p

# --- Checking an installer ---------------------------------------------------------------
# Installs silently, checks what it put where, uninstalls silently and checks that all of it
# is gone again.
check_installer() {
    local setup=$1
    local folder="$WINEPREFIX/drive_c/Program Files/Quilby MP3 Player"
    local link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quilby MP3 Player.lnk"
    local app='HKLM\Software\Classes\Applications\QuilbyMP3Player.exe'
    local uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\QuilbyMP3Player'
    local command='"C:\Program Files\Quilby MP3 Player\QuilbyMP3Player.exe" "%1"'
    local keys=("$app" "$uninstall")
    for ext in .mp3 .wav .mid .rmi; do keys+=("HKLM\\Software\\Classes\\$ext\\OpenWithList\\QuilbyMP3Player.exe"); done
    must wine "$setup" /S
    must test -f "$folder/QuilbyMP3Player.exe"
    must test -f "$folder/Uninstall.exe"
    must test -f "$link"
    for key in "${keys[@]}"; do must wine reg query "$key"; done
    must grep -qF "$command" <(wine reg query "$app\\shell\\open\\command" /ve)
    if [ "${2:-}" != --no-start ]; then check_second_start "C:\\Program Files\\Quilby MP3 Player\\QuilbyMP3Player.exe"; fi
    must wine "C:\\Program Files\\Quilby MP3 Player\\Uninstall.exe" /S
    # The uninstaller runs on from a copy of itself and returns at once.
    wait_for 60 bash -c '! test -e "$1"' _ "$folder" || { ls -la "$folder" >&2; must false uninstalled; }
    must test ! -e "$link"
    # The uninstaller deletes the keys before its files, but it runs on from a copy of itself:
    # give each key a moment to go. If one stays, all the keys that are left and the session's
    # processes are shown: whether the uninstall stopped half-way, or a key came back and from
    # where.
    for key in "${keys[@]}"; do
        wait_for 10 bash -c '! wine reg query "$1" >/dev/null 2>&1' _ "$key" && continue
        echo "windows.sh: left after the uninstall:" >&2
        for left in "${keys[@]}"; do
            if found=$(wine reg query "$left" /s 2>/dev/null); then echo "$found" >&2; fi
        done
        for process in /proc/[0-9]*; do
            if grep -qzx "WINEPREFIX=$WINEPREFIX" "$process/environ" 2>/dev/null; then
                ps -o pid=,etimes=,args= -p "${process#/proc/}" >&2 || true
            fi
        done
        must_not wine reg query "$key"
    done
    echo "windows.sh: the installer installs and uninstalls silently"
}

# The installed program as a user starts it twice: the second start hands its file to the
# first and ends with exit code 0, showing no window of its own; the first is then closed.
check_second_start() {
    local program=$1
    local title='^Quilby MP3 Player$'
    wine "$program" >"${WINEPREFIX%/*}/first-copy.log" 2>&1 &
    local first=$!
    must wait_for 60 xdotool search --name "$title"
    local started=$(date +%s%N)
    must timeout 30 wine "$program" 'C:\users\Public\Music\handed over.mp3'
    echo "windows.sh: a second start handed over and ended in $((($(date +%s%N) - started) / 1000000)) ms"
    must test "$(xdotool search --name "$title" | wc -l)" -eq 1
    must kill -0 "$first"
    wine taskkill /im QuilbyMP3Player.exe >/dev/null 2>&1 || true
    must wait_for 30 bash -c '! kill -0 "$1" 2>/dev/null' _ "$first"
}

export -f must must_not wait_for check_installer check_second_start

if [ "${1:-}" = session ]; then
    shift
    (cd "$build" && "$@")
    exit
fi

# --- The tests ---------------------------------------------------------------------------
(cd "$build" && ctest --output-on-failure)

# --- The installer -----------------------------------------------------------------------
if [ ! -f "$build/QuilbyMP3Player.exe" ]; then
    echo "windows.sh: the program was not built (the platform layer or the engine is missing): no installer" >&2
    exit 1
fi
cmake --build "$build" --target installer
check_installer "$build/QuilbyMP3Player-setup.exe"
