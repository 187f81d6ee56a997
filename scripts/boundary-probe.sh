#!/usr/bin/env bash
# Runs the song-boundary search directly over real joins of Debian's game music (drascula-music, asc-music,
# warzone2100-music): every song decoded, its leading and trailing silence below -60 dBFS trimmed, its
# loudness matched, and pairs of songs joined the ways stations join them (hard joins, crossfades, natural
# ends, gaps of silence, a presenter over an intro, a pause or a quiet passage near the join, a noise floor
# under a gap), in MP3 128k and AAC 96k. The probe places the title before and after each join and prints
# how far the cuts land from it. Needs ffmpeg, sox and espeak-ng.
# Environment: OC_BUILD_DIR (default build/bench, a release build), OC_JOBS, OC_PROBE_PAIRS (joins of each
# kind, default 32), OC_PROBE_WORK (keeps the joins there between runs), OC_BOUNDARY_PROBE_CSV (a file for
# every run's figures: join, codec, title offset, the cut's error, whether it lies inside a frame, and the
# title's own error, which the frame the title lands in makes differ from its offset).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=${OC_BUILD_DIR:-build/bench}
pairs=${OC_PROBE_PAIRS:-32}
jobs=${OC_JOBS:-3}
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
if [ ! -f "$build_dir/build.ninja" ]; then
  source scripts/oc_compiler.sh
  oc_use_clang "$build_dir"
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOC_BUILD_TESTS=OFF
fi
cmake --build "$build_dir" --parallel "$jobs" --target bench_SongBoundaryProbe

if [ -n "${OC_PROBE_WORK:-}" ]; then
  work=$OC_PROBE_WORK
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/pool" "$work/joins"

ff() { ffmpeg -hide_banner -nostdin -loglevel error -y "$@"; }
# Integrated loudness in LUFS of the file's audio.
loudness() { ffmpeg -hide_banner -nostdin -i "$1" -af ebur128 -f null - 2>&1 | awk '/I:/ { v = $2 } END { print v }'; }
target=-18

# The songs long enough to give a natural start, a natural end and a middle: their first and last 40 s and
# 60 s from the middle, trimmed and at one loudness.
prepare() {
  local n=$1 song=$2 out=$work/pool/$1
  [ -f "$out.done" ] && return 0
  local length
  length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$song")
  ff -t 90 -i "$song" -ar 44100 -ac 2 "$out.start.wav"
  sox "$out.start.wav" "$out.head.wav" silence 1 0.01 -60d reverse silence 1 0.01 -60d reverse trim 0 40
  ff -ss "$(awk -v l="$length" 'BEGIN { print l - 90 }')" -i "$song" -ar 44100 -ac 2 "$out.end.wav"
  sox "$out.end.wav" "$out.tail.wav" silence 1 0.01 -60d reverse silence 1 0.01 -60d trim 0 40 reverse
  rm -f "$out.start.wav" "$out.end.wav"
  ff -ss "$(awk -v l="$length" 'BEGIN { print (l - 60) / 2 }')" -t 60 -i "$song" -ar 44100 -ac 2 "$out.mid.wav"
  local gain
  gain=$(awk -v t=$target -v i="$(loudness "$out.mid.wav")" 'BEGIN { print t - i }')
  for part in head tail mid; do
    ff -i "$out.$part.wav" -af "volume=${gain}dB,alimiter=limit=0.97:level=false" "$out.$part.n.wav"
    mv "$out.$part.n.wav" "$out.$part.wav"
  done
  touch "$out.done"
}

songs=()
for f in /usr/share/scummvm/drascula/audio/*.ogg $(dpkg -L asc-music warzone2100-music | grep -E '\.(mp3|opus)$'); do
  length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f")
  awk -v l="$length" 'BEGIN { exit !(l >= 85) }' && songs+=("$f")
done
echo "boundary probe: ${#songs[@]} songs, $pairs joins of each kind, in $work" >&2
export -f prepare ff loudness
export work target
for i in "${!songs[@]}"; do printf '%02d\t%s\n' "$i" "${songs[$i]}"; done |
  xargs -P "$jobs" -L 1 bash -c 'prepare "$0" "$1"'

# Presenters: station IDs spoken over the start of the next song, at the music's loudness.
phrases=("You are listening to Radio Orvane, the best music all day" "Coming up next, more great music on ninety nine point five"
  "Good evening, this is the late show with the finest sounds of the night" "Stay tuned, the news is on the hour")
for v in "${!phrases[@]}"; do
  voice=$work/pool/voice$v.wav
  if [ ! -f "$voice" ]; then
    espeak-ng -v "$([ $((v % 2)) = 0 ] && echo en-gb || echo en-us)" -s 165 -w "$voice.raw.wav" "${phrases[$v]}"
    ff -i "$voice.raw.wav" -ar 44100 -ac 2 "$voice.st.wav"
    gain=$(awk -v t=$target -v i="$(loudness "$voice.st.wav")" 'BEGIN { print t - i }')
    ff -i "$voice.st.wav" -af "volume=${gain}dB,alimiter=limit=0.97:level=false" "$voice"
    rm -f "$voice.raw.wav" "$voice.st.wav"
  fi
done

# One join: name, truth (seconds where the next song begins), filter graph over the inputs given.
join() {
  local name=$1 truth=$2 graph=$3
  shift 3
  local wav=$work/joins/$name.wav
  if [ ! -f "$work/joins/$name.aac" ]; then
    ff "$@" -filter_complex "$graph" -ar 44100 -ac 2 "$wav"
    ff -i "$wav" -c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0 "$work/joins/$name.mp3"
    ff -i "$wav" -c:a aac -b:a 96k -f adts "$work/joins/$name.aac"
    rm -f "$wav"
  fi
  printf '%s\t%s\t%s\n' "$name" "$truth" "$work/joins/$name"
}

# Each join holds 22 s of the old song before it and 27 s of the new one after it.
make_joins() {
  local p=$1 a=$2 b=$3 voice=$4 near=$5
  local A=$work/pool/$a B=$work/pool/$b
  local mid=(-i "$A.mid.wav" -i "$B.mid.wav") natural=(-i "$A.tail.wav" -i "$B.head.wav")
  local headB='[1]atrim=0:27,asetpts=N/SR/TB[b]'
  local tail22='[0]atrim=start=18,asetpts=N/SR/TB[a]'
  join "hard-$p" 22 '[0]atrim=0:22[a];[1]atrim=30:57,asetpts=N/SR/TB[b];[a][b]concat=n=2:v=0:a=1' "${mid[@]}"
  join "crossfade3-$p" 23.5 '[0]atrim=0:25[a];[1]atrim=30:57,asetpts=N/SR/TB[b];[a][b]acrossfade=d=3' "${mid[@]}"
  join "crossfade6-$p" 25 '[0]atrim=0:28[a];[1]atrim=30:57,asetpts=N/SR/TB[b];[a][b]acrossfade=d=6' "${mid[@]}"
  join "natural-$p" 22 "$tail22;$headB;[a][b]concat=n=2:v=0:a=1" "${natural[@]}"
  join "natural-crossfade2-$p" 23 "[0]atrim=start=16,asetpts=N/SR/TB[a];$headB;[a][b]acrossfade=d=2" "${natural[@]}"
  join "silence1-$p" 23 "$tail22;$headB;anullsrc=r=44100:cl=stereo:d=1[g];[a][g][b]concat=n=3:v=0:a=1" "${natural[@]}"
  join "silence2-$p" 24 "$tail22;$headB;anullsrc=r=44100:cl=stereo:d=2[g];[a][g][b]concat=n=3:v=0:a=1" "${natural[@]}"
  # The presenter over the intro, the music 10 dB under the voice and back over half a second.
  local vl
  vl=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/pool/voice$voice.wav")
  join "voice-$p" 22 "$tail22;[1]atrim=0:27,asetpts=N/SR/TB,volume='if(lt(t,$vl),0.316,if(lt(t,$vl+0.5),0.316+0.684*(t-$vl)/0.5,1))':eval=frame[m];[2]adelay=300|300[v];[m][v]amix=inputs=2:normalize=0:duration=first[b];[a][b]concat=n=2:v=0:a=1" \
    "${natural[@]}" -i "$work/pool/voice$voice.wav"
  # A pause (the music 45 dB down for 1.2 s) or a quiet passage (35 dB down for 2.5 s) 4-9 s before or after
  # the join, inside one song.
  local side=$((p % 2)) kind=$(((p / 2) % 2)) depth=45 length=1.2
  [ $kind = 1 ] && depth=35 && length=2.5
  local at
  at=$(awk -v s=$side -v n="$near" -v l=$length 'BEGIN { print s == 0 ? 22 - n - l : 22 + n }')
  join "pause-$p" 22 "$tail22;$headB;[a][b]concat=n=2:v=0:a=1,volume='if(between(t,$at,$at+$length),pow(10,-$depth/20),1)':eval=frame" "${natural[@]}"
  # A gap of 1.5 s under a noise floor of -54 dBFS that lies under both songs too.
  join "noisefloor-$p" 23.5 "$tail22;$headB;anullsrc=r=44100:cl=stereo:d=1.5[g];[a][g][b]concat=n=3:v=0:a=1[m];anoisesrc=d=50.5:c=white:a=0.0035:r=44100,aformat=channel_layouts=stereo[n];[m][n]amix=inputs=2:normalize=0:duration=first" "${natural[@]}"
}
export -f join make_joins
n=${#songs[@]}
manifest=$work/manifest.tsv
for ((p = 0; p < pairs; p++)); do
  a=$(printf '%02d' $((p % n)))
  b=$(printf '%02d' $(((p * 7 + 5) % n)))
  [ "$a" = "$b" ] && b=$(printf '%02d' $(((p + 1) % n)))
  printf '%s %s %s %s %s\n' "$p" "$a" "$b" $((p % ${#phrases[@]})) $((4 + p % 6))
done | xargs -P "$jobs" -L 1 bash -c 'make_joins "$0" "$1" "$2" "$3" "$4"' >"$manifest.unsorted"
sort "$manifest.unsorted" >"$manifest"
OC_BOUNDARY_PROBE="$manifest" "$build_dir/bench/bench_SongBoundaryProbe" --benchmark_filter=Probe
