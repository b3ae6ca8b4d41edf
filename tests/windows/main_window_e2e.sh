#!/usr/bin/env bash
# The main window under Wine, as a user sees and uses it: the program started in the test
# session (Wine prefix, X display) with a file to play, its window at its place and size with its
# labels drawn in their colours, a label lit up under the pointer, a click and a key on link
# labels running their commands (the shell's opener, Wine's winebrowser, which runs xdg-open or
# xdg-email, is given a stand-in that writes down the address), the keyboard's play key
# starting the file, and a MIDI file refused with an error box (SCREENSHOT-midi.png).
#
#   main_window_e2e.sh PROGRAM.exe [SCREENSHOT.png]
set -uo pipefail
program=$1
shot=${2:-$(dirname "$program")/main_window.png}
work=$(mktemp -d "${TMPDIR:-/tmp}/quilby-e2e.XXXXXX")
pid=
finish() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

mkdir "$work/bin"
for opener in xdg-open xdg-email; do
    printf '#!/bin/sh\necho "$@" >>"%s/opened"\n' "$work" >"$work/bin/$opener"
    chmod +x "$work/bin/$opener"
done
export PATH=$work/bin:$PATH

python3 -c "import wave,sys; w=wave.open(sys.argv[1],'wb'); w.setnchannels(1); w.setsampwidth(2);
w.setframerate(8000); w.writeframes(bytes(16000)); w.close()" "$work/song.wav"
wine "$program" "Z:$work/song.wav" >"$work/program.log" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quilby MP3 Player$' | head -1)
[ -n "$window" ] || { fail "no window"; exit 1; }
sleep 1

# The client area: 465 by 567 at the place that a frame at 207,69 leaves it.
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 465 ] && [ "$HEIGHT" = 567 ] || fail "client area ${WIDTH}x$HEIGHT"
[ "$X" -gt 207 ] && [ "$X" -le 217 ] && [ "$Y" -gt 69 ] && [ "$Y" -le 110 ] || fail "client area at $X,$Y"
left=$X
top=$Y

# Whether the screen shows the colour (R,G,B) inside the rectangle W x H + x + y of the client area.
shows() {
    import -window root -crop "$2x$3+$((left + $4))+$((top + $5))" "$work/part.png" 2>/dev/null
    convert "$work/part.png" -unique-colors txt:- | grep -q "($1)"
}
import -window root -crop "465x567+$left+$top" "$shot"
while read -r name colour w h x y; do
    shows "$colour" "$w" "$h" "$x" "$y" || fail "$name is not drawn in ($colour)"
done <<'EOF'
command-label 255,255,255 61 17 8 392
search-label 166,202,240 47 20 128 504
burn-link 255,255,0 115 17 328 512
download-link 0,255,255 128 17 328 528
footer 0,255,0 137 17 8 552
search-text 128,0,0 113 17 8 504
EOF
shows 255,0,0 115 17 328 512 && fail "burn-link is lit up before the pointer comes"

# The pointer over a link lights it up (red); a click hands its address to the shell.
xdotool mousemove $((left + 340)) $((top + 519))
sleep 1
shows 255,0,0 115 17 328 512 || fail "burn-link is not lit up under the pointer"
xdotool click 1
# From the keyboard: the playlist has the focus first; twelve Tabs on is the footer's mail link.
xdotool mousemove $((left + 700)) $((top + 700))
xdotool windowfocus --sync "$window"
for _ in $(seq 12); do xdotool key Tab; done
xdotool key Return
for _ in $(seq 100); do
    [ "$(wc -l <"$work/opened" 2>/dev/null)" = 2 ] && break
    sleep 0.1
done
expected=$'https://dvd-to-cd.example/\nmailto:player@quilby.example'
[ "$(cat "$work/opened" 2>/dev/null)" = "$expected" ] || fail "opened: $(cat "$work/opened" 2>/dev/null)"

# The play key starts the playlist's file: the title names it (the session has sound; what is
# heard is main_window_sound_e2e's part).
xdotool key XF86AudioPlay
for _ in $(seq 100); do
    titles=$(xdotool search --name '^Quilby MP3 Player' getwindowname %@ 2>/dev/null)
    [ "$titles" = 'Quilby MP3 Player: Playing:  song.wav' ] && break
    sleep 0.1
done
[ "$titles" = 'Quilby MP3 Player: Playing:  song.wav' ] || fail "the play key: $titles"
kill "$pid"
wait "$pid" 2>/dev/null

# A MIDI file where the system has no MIDI synthesizer (Wine here has none): the play key brings
# up the error box (a second window under the program's title; its text is seen on the
# screenshot beside the first) and the title never says "Playing:".
python3 -c "import struct,sys; t=bytes([0,0x90,60,100,0x83,0x60,0x80,60,0,0,0xFF,0x2F,0]);
open(sys.argv[1],'wb').write(b'MThd'+struct.pack('>IHHH',6,0,1,480)+b'MTrk'+struct.pack('>I',len(t))+t)" "$work/one.mid"
wine "$program" "Z:$work/one.mid" >"$work/program.log" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quilby MP3 Player$' | head -1)
xdotool windowfocus --sync "$window"
xdotool key XF86AudioPlay
for _ in $(seq 100); do
    titles=$(xdotool search --name '^Quilby MP3 Player' getwindowname %@ 2>/dev/null)
    grep -q 'Playing:' <<<"$titles" && break
    [ "$(grep -c '^Quilby MP3 Player$' <<<"$titles")" = 2 ] && break
    sleep 0.1
done
sleep 0.5
titles=$(xdotool search --name '^Quilby MP3 Player' getwindowname %@ 2>/dev/null)
[ "$(grep -c '^Quilby MP3 Player$' <<<"$titles")" = 2 ] && ! grep -q 'Playing:' <<<"$titles" ||
    fail "a MIDI file with no synthesizer: $titles"
import -window root "${shot%.png}-midi.png"

[ $failures = 0 ] && echo "main window under Wine: as laid out; links open by click and by key; the play key plays; MIDI refused"
exit $failures
