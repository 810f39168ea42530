#!/usr/bin/env bash
# Runs both plug-ins in a second host that shares no code with them: Ardour, headless, on
# its "None (Dummy)" backend, driven by tests/hosts/ardour.lua. Ardour scans the release
# bundles with its own scanner; the sessions get their plug-in states and export ranges
# through tests/hosts/session_file.py, as a saved session holds them; Ardour's own export
# renders them. What Ardour left is then checked by host_run_tests. Needs the release tree
# of build/release, which scripts/build.sh builds.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
run="$build/hosts"
host="$build/mirelka-vst3-host"
generator_bundle="$build/MirelkaTimecode_artefacts/Release/VST3/MirelkaTimecode.vst3"
reader_bundle="$build/MirelkaTimecodeReader_artefacts/Release/VST3/MirelkaTimecode Reader.vst3"

rm -rf "$run"
mkdir -p "$run/home/.vst3"
# Ardour looks for VST3 bundles, keeps its scan and its settings in the home folder: one of
# the run's own keeps the user's out of it.
export HOME="$run/home"
cp -r "$generator_bundle" "$reader_bundle" "$HOME/.vst3/"
# Ardour takes a scan for stale when the bundle is newer than the scan, which it stamps in
# whole seconds: bundles stamped a minute ago stay older than any scan of theirs.
find "$HOME/.vst3" -exec touch -d "@$(( $(date +%s) - 60 ))" {} +

ardour() { timeout 300 ardour7-lua "$root/tests/hosts/ardour.lua" "$@" > "$run/ardour.log" 2>&1 || { cat "$run/ardour.log"; exit 1; }; }
session_file() { python3 "$root/tests/hosts/session_file.py" "$@"; }
state() { "$host" state "$generator_bundle" "$@" > /dev/null 2>&1; }
reader_state() { "$host" state "$reader_bundle" "$@" > /dev/null 2>&1; }
# Debian's ardour7-export now and then aborts as an export begins ("munmap_chunk(): invalid
# pointer" at 0.0 %, seen once in five runs of the same tree, each case of it passing in the
# others): such an abort is said and the export taken once more; any other failure, or a
# second abort, fails the run.
export_session() { # DIR NAME OUT.wav
    local status=0
    timeout 300 ardour7-export -b float -o "$3" "$1" "$2" > "$run/export.log" 2>&1 || status=$?
    if [ "$status" -eq 134 ]; then
        echo "ardour7-export aborted exporting $2; exporting it again"
        status=0
        timeout 300 ardour7-export -b float -o "$3" "$1" "$2" > "$run/export.log" 2>&1 || status=$?
    fi
    [ "$status" -eq 0 ] || { cat "$run/export.log"; exit 1; }
}

echo "-- Ardour scans both bundles with its own scanner"
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 300 /usr/lib/ardour7/ardour-vst3-scanner -q "$HOME/.vst3/MirelkaTimecode.vst3" "$HOME/.vst3/MirelkaTimecode Reader.vst3" > /dev/null 2>&1
ardour list "$run/list"
grep "^plugin" "$run/ardour.log" > "$run/listed.txt"
cat "$run/listed.txt"

# A session with the generator on an instrument track, given a state, exported from 3600 s
# (01:00:00:00 on the timeline) for ten seconds.
export_generator() { # NAME TIMECODE-FORMAT OUT.wav SETTINGS...
    local name="$1" format="$2" out="$3"
    shift 3
    ardour generator "$run/$name" "$name" "$format"
    state "$run/$name.state" "$@"
    session_file set-state "$run/$name/$name.ardour" MirelkaTimecode "$run/$name.state"
    session_file set-range "$run/$name/$name.ardour" 3600 3610
    export_session "$run/$name" "$name" "$out"
}

echo "-- the generator exported at 25 and 29.97 drop-frame"
export_generator export-25 30 "$run/export-25.wav" --set ltcenabled=1 --set fps=1
export_generator export-2997df 30 "$run/export-29.97df.wav" --set ltcenabled=1 --set fps=2 --set fps2997=1

echo "-- the session's timecode format followed with Project"
export_generator project-30 30 "$run/project-30.wav" --set ltcenabled=1 --set followProject=1
export_generator project-2997df 29.97df "$run/project-29.97df.wav" --set ltcenabled=1 --set followProject=1
# Ardour's timecode offset (ten seconds, added to the timeline as Ardour counts it) is not
# among what its play head reports: the timecode stays the timeline's.
ardour generator "$run/project-offset" project-offset 30
state "$run/project-offset.state" --set ltcenabled=1 --set followProject=1
session_file set-state "$run/project-offset/project-offset.ardour" MirelkaTimecode "$run/project-offset.state"
session_file set-option "$run/project-offset/project-offset.ardour" timecode-offset 480000
session_file set-option "$run/project-offset/project-offset.ardour" timecode-offset-negative 1
session_file set-range "$run/project-offset/project-offset.ardour" 3600 3610
export_session "$run/project-offset" project-offset "$run/project-30-offset.wav"

echo "-- the state through a session saved, closed and opened again"
ardour generator "$run/state" state 25
session_file get-state "$run/state/state.ardour" MirelkaTimecode "$run/state-fresh.state"
state "$run/state-given.state" --set ltcenabled=1 --set artnetenabled=1 --set fps=3 --set offsetenabled=1 --set offsetval=-2500 --set testStart=00:59:50:00 --set userBits=1A2B3C4D
session_file set-state "$run/state/state.ardour" MirelkaTimecode "$run/state-given.state"
ardour resave "$run/state" state
session_file get-state "$run/state/state.ardour" MirelkaTimecode "$run/state-returned.state"

# Rolls a session in real time while a receiver takes the Art-Net it sends on an address of
# its own for as long as the roll takes (Ardour opening and closing the session included),
# and saves what arrived: a line per packet, its label and when it arrived, and where the
# transport stopped (RECEIVED-FILE.stop, in samples). Whether the labels run on is for
# host_run_tests to say: across a locate they jump. COMMAND is ardour.lua's: roll or varispeed.
roll_receiving() { # ADDRESS LISTEN-SECONDS RECEIVED-FILE COMMAND DIR NAME ROLL-ARGUMENTS...
    local address="$1" listen="$2" received="$3"
    shift 3
    python3 "$root/tools/artnetcheck/receive_artnet.py" receive "$address" "$listen" 25 1 "$received" > "$received.log" 2>&1 &
    local receiver=$!
    sleep 0.5
    ardour "$@"
    # How far the timeline moved in a second of rolling, where the command says.
    sed -n 's/^moved in a second\s*//p' "$run/ardour.log" > "$received.moved"
    # Where the transport stood when it stopped, in samples.
    sed -n 's/^stopped at\s*//p' "$run/ardour.log" > "$received.stop"
    wait "$receiver" || true
    [ -f "$received" ] || { cat "$received.log"; exit 1; }
}

echo "-- the generator rolled in real time: LTC recorded across a locate, Art-Net, a stop"
ardour generator "$run/roll" roll 25 recorder
state "$run/roll.state" --set ltcenabled=1 --set fps=1 --set artnetenabled=1 --set ip=127.0.0.50
session_file set-state "$run/roll/roll.ardour" MirelkaTimecode "$run/roll.state"
roll_receiving 127.0.0.50 14 "$run/roll.received" roll "$run/roll" roll 3600 6 3 7200
cp "$run/roll/interchange/roll/audiofiles/Take1_Recorder-1.wav" "$run/roll-before-locate.wav"
cp "$run/roll/interchange/roll/audiofiles/Take2_Recorder-1.wav" "$run/roll-after-locate.wav"

echo "-- a stop with Still"
ardour generator "$run/still" still 25
state "$run/still.state" --set fps=1 --set artnetenabled=1 --set ip=127.0.0.50 --set still=1
session_file set-state "$run/still/still.ardour" MirelkaTimecode "$run/still.state"
roll_receiving 127.0.0.50 10 "$run/still.received" roll "$run/still" still 3600 2

echo "-- the generator at Ardour's varispeed: half speed, one and a half, backward"
ardour generator "$run/varispeed" varispeed 25
state "$run/varispeed.state" --set fps=1 --set artnetenabled=1 --set ip=127.0.0.52
session_file set-state "$run/varispeed/varispeed.ardour" MirelkaTimecode "$run/varispeed.state"
roll_receiving 127.0.0.52 12 "$run/varispeed-0.5.received" varispeed "$run/varispeed" varispeed 3600 6 0.5
roll_receiving 127.0.0.52 10 "$run/varispeed-1.5.received" varispeed "$run/varispeed" varispeed 3600 4 1.5
roll_receiving 127.0.0.52 10 "$run/varispeed-backward.received" varispeed "$run/varispeed" varispeed 3610 4 backward1

echo "-- the reader fed by the generator: its LTC regenerated and exported, its Art-Net while rolling"
ardour generator "$run/reader" reader 25 reader
state "$run/reader-generator.state" --set ltcenabled=1 --set fps=1
reader_state "$run/reader.state" --set regenerate=1 --set artnetenabled=1 --set ip=127.0.0.51
session_file set-state "$run/reader/reader.ardour" MirelkaTimecode "$run/reader-generator.state"
session_file set-state "$run/reader/reader.ardour" "MirelkaTimecode Reader" "$run/reader.state"
session_file set-range "$run/reader/reader.ardour" 3600 3610
export_session "$run/reader" reader "$run/reader-export.wav"
roll_receiving 127.0.0.51 13 "$run/reader.received" roll "$run/reader" reader 3600 5

echo "-- what Ardour left, checked"
MIRELKA_HOST_RUN_DIR="$run" "$build/tests/host_run_tests" --gtest_brief=1
echo "-- Ardour's cases took $SECONDS s"
