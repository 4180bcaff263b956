#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/:
#   fuzz/make-seeds.sh BUILD_DIR
# from the sample game packed by BUILD_DIR's kiln-pack (as scripts/demo.sh
# packs it: the packaged version and the hot version over it) and from small
# inputs written here by hand. Run it again after the formats change; the
# seeds are committed, kept to a few KB each.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -ne 1 ]; then
  echo "usage: make-seeds.sh BUILD_DIR" >&2
  exit 2
fi
pack_tool="$(cd "$1" && pwd)/app/kiln-pack"
[ -x "$pack_tool" ] || { echo "make-seeds.sh: $pack_tool is missing; build it first" >&2; exit 2; }
corpus="$root/fuzz/corpus"
# A seed larger than this is left out (the fuzzers' inputs stay small).
max_seed_bytes=8192

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# ---- the sample game, packed ----
mkdir -p "$work/stage/base/Lua/ToLua/Lua"
cp -R "$root/content/game/base/." "$work/stage/base/"
cp "$root/content/streaming/ToLua/"*.lua "$work/stage/base/Lua/ToLua/Lua/"
cp -R "$work/stage/base" "$work/stage/hot"
cp -R "$root/content/game/hot/." "$work/stage/hot/"
"$pack_tool" --src "$work/stage/base" --out "$work/pack/1" --app-version 1.0.0 --hot-version 1 --quiet
"$pack_tool" --src "$work/stage/hot" --out "$work/pack/2" --app-version 1.0.0 --hot-version 2 \
  --previous "$work/pack/1/files.bin" --quiet

target_dir() {
  rm -rf "${corpus:?}/$1"
  mkdir -p "$corpus/$1"
  echo "$corpus/$1"
}

# Copies a packed file as a seed when it is small enough.
seed_file() {
  local from="$1" to="$2"
  [ "$(stat -c %s "$from")" -le "$max_seed_bytes" ] && cp "$from" "$to"
  return 0
}

# Big-endian integers and one frame each way, written to stdout.
be16() { printf "\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 & 255)))"; }
be32() { be16 $(($1 >> 16 & 65535)); be16 $(($1 & 65535)); }
# frame CHK OPCODE ERR PAYLOAD_FILE: length, check code, opcode, error code, payload.
frame() {
  be32 $((9 + $(stat -c %s "$4")))
  printf "\\x$(printf %02x "$1")"
  be16 "$2"
  be16 "$3"
  cat "$4"
}
# legacy_frame CHK OPCODE ERR PAYLOAD_FILE: the old replay layout (16-bit length).
legacy_frame() {
  be16 $((7 + $(stat -c %s "$4")))
  printf "\\x$(printf %02x "$1")"
  be16 "$2"
  be16 "$3"
  cat "$4"
}

printf 'hello' > "$work/hello"
printf '' > "$work/empty"
gzip -n -c "$work/hello" > "$work/hello.gz"
head -c 3000 /dev/zero | tr '\0' 'k' > "$work/kkk"
gzip -n -c "$work/kkk" > "$work/kkk.gz"
cp "$work/pack/2/version.bin" "$work/version.json"
gzip -n -c "$work/version.json" > "$work/version.gz"

# ---- hot_file_list ----
out="$(target_dir hot_file_list)"
for version in 1 2; do
  seed_file "$work/pack/$version/files.bin" "$out/packed-$version.bin"
  gzip -d -c "$work/pack/$version/files.bin" > "$out/packed-$version.txt"
done
md5=0123456789abcdef0123456789abcdef
printf '1;Lua/a.lua;%s;10\n' "$md5" > "$out/one-line.txt"
printf '1;Lua/a.lua;%s;10\r\n\r\n2;Lua/b.lua;%s; +7 ;extra\r\nshort;line\n' "$md5" "$md5" > "$out/crlf.txt"
printf '1;../outside;%s;1\n' "$md5" > "$out/climbs.txt"
printf '1;a/b;%s;1\n1;a/b;%s;2\n' "$md5" "$md5" > "$out/twice.txt"
printf '1;a;%s;2147483648\n' "$md5" > "$out/size-too-large.txt"
{ gzip -n -c "$out/one-line.txt"; printf '2;c;%s;3\n' "$md5" | gzip -n -c; } > "$out/two-members.gz"

# ---- game_frames ----
out="$(target_dir game_frames)"
# flags (lend 1, small maximum 2, legacy 4, reconnect 8, slow main thread 16), two chunk bytes, stream
stream_plain() { frame 0 100 0 "$work/hello"; frame 0 1 0 "$work/empty"; frame 2 65535 7 "$work/version.json"; }
{ printf '\x00\x00\x00'; stream_plain; } > "$out/plain-byte-chunks.bin"
{ printf '\x01\x07\x03'; stream_plain; } > "$out/plain-lent.bin"
{ printf '\x00\x10\x00'; frame 1 200 0 "$work/hello.gz"; frame 1 201 0 "$work/version.gz"; stream_plain; } > "$out/gzip.bin"
{ printf '\x03\x20\x01'; frame 1 202 0 "$work/kkk.gz"; } > "$out/gzip-past-small-maximum.bin"
{ printf '\x11\x00\x00'; for i in $(seq 70); do frame 1 "$i" 0 "$work/hello.gz"; done; } > "$out/held-back.bin"
{ printf '\x09\x05\x02'; stream_plain; stream_plain; } > "$out/reconnect.bin"
{ printf '\x00\xff\xff'; frame 0 3 0 "$work/hello"; be32 3; printf 'rest'; } > "$out/bad-length.bin"
{ printf '\x04\x00\x00'; legacy_frame 0 5 0 "$work/hello"; legacy_frame 1 6 0 "$work/hello.gz"; } > "$out/legacy.bin"

# ---- json_records ----
out="$(target_dir json_records)"
seed_file "$work/pack/1/version.bin" "$out/version-1.json"
seed_file "$work/pack/2/version.bin" "$out/version-2.json"
seed_file "$root/content/boot/boot.json" "$out/boot.json"
seed_file "$root/content/streaming/channel.json" "$out/channel.json"
cat > "$out/primary-configuration.json" <<'JSON'
[{"region_id": 1, "is_abroad": true, "report_mode": true, "web_addr": ["http://127.0.0.1:8000"],
  "bug_report_url": "http://127.0.0.1:8000/telemetry/report?app=kiln-demo", "time_server": ["http://127.0.0.1:8000/time"],
  "login_server": "tcp://127.0.0.1:9000", "download_request_timeout_millis": 2000}]
JSON
printf '{"appUrl": "", "marketUrl": "market://details"}' > "$out/upgrade.json"
printf '{"test_mode": true, "whitelist": ["a", "b"], "noticeType": 2, "hot_ver": null}' > "$out/version-test-mode.json"
printf '{"branch": "master", "region_id": 7, "local_configs": [null, {"region_id": 7}], "webglPlatform": 1}' > "$out/boot-local.json"
printf '{}' > "$out/empty-object.json"
printf '[{}, {"region_id": "1"}]' > "$out/wrong-type.json"
# Objects past the size at which the JSON parse indexes their keys, with keys
# repeated before and after that point.
many_keys() { local i; for ((i = 0; i < $1; i++)); do printf '"k%d": %d, ' "$i" "$i"; done; }
printf '{%s"k3": "again", "inner": {%s"k20": [1.5], "k0": null}, "k30": {}}' "$(many_keys 32)" "$(many_keys 24)" \
  > "$out/many-keys.json"

# ---- bundle_archive and zip_read: the packed bundles are zip archives ----
bundles="$(target_dir bundle_archive)"
zips="$(target_dir zip_read)"
for version in 1 2; do
  while IFS= read -r -d '' bundle; do
    name="$(basename "$bundle")"
    # The hot version's bundles that did not change are the packaged ones.
    [ "$version" = 2 ] && cmp -s "$bundle" "$work/pack/1/$name" && continue
    [ "$(stat -c %s "$bundle")" -le "$max_seed_bytes" ] || continue
    { printf '\x00'; cat "$bundle"; } > "$bundles/v$version-$name"
    cp "$bundle" "$zips/v$version-$name"
  done < <(find "$work/pack/$version" -name '*.ab' -print0)
done
# Assets for AssetBundleWriter (mode bit 0; bit 1 deflates, bit 2 encrypts):
# asset TYPE META CONTENT writes type, metadata and content with their lengths.
asset() {
  printf "\\x$(printf %02x ${#1})%s" "$1"
  printf "\\x$(printf %02x ${#2})%s" "$2"
  be16 ${#3}
  printf '%s' "$3"
}
prefab='{"kilnPrefab": 1, "assets": [{"name": "Assets/a0", "type": "TextAsset"}], "objects": [{"id": 1, "name": "Door", "components": [{"id": 2, "type": "KilnEngine.Transform", "fields": {"localPosition": [0, 1, 0]}}]}, {"id": 3, "parent": 1, "name": "Handle", "active": false}]}'
{ printf '\x01'; asset TextAsset '' 'hello'; asset Prefab '' "$prefab"; } > "$bundles/built-prefab.bin"
{ printf '\x03'; asset Material '' '{"shader": "UI/Default", "floats": {"_Cutoff": 0.5}, "colors": {"_Color": [1, 1, 1, 1]}, "vectors": {"_Range": [0, 0, 1, 1]}, "keywords": ["GRAY"]}'; } > "$bundles/built-material.bin"
{ printf '\x05'; asset AssetBundleManifest '' '{"format": 1, "bundles": {"a.ab": {"dependencies": ["b.ab"], "all": ["b.ab"]}, "b.ab": {"dependencies": [], "all": []}}}'; } > "$bundles/built-manifest.bin"
{ printf '\x07'; asset UpdatableGameConfig '' '{"SingleFileAbPathes": ["Prefabs/base_settings"]}'; asset LuaObject '' 'return 1'; } > "$bundles/built-settings.bin"
{ printf '\x01'; asset AudioClip '{"channels": 1, "frequency": 8000, "samples": 4}' 'abcd'; asset Sprite '{"texture": "Assets/a0", "rect": [0, 0, 1, 1]}' ''; } > "$bundles/built-audio-sprite.bin"
# The smallest zip: an end record without entries.
{ printf 'PK\x05\x06'; head -c 18 /dev/zero; } > "$zips/empty.zip"

# ---- gzip_read ----
out="$(target_dir gzip_read)"
seed_file "$work/pack/2/files.bin" "$out/files.bin"
cp "$work/version.gz" "$out/version.gz"
gzip -n -c "$work/empty" > "$out/empty-content.gz"
cat "$work/hello.gz" "$work/hello.gz" > "$out/two-members.gz"
cp "$work/kkk.gz" "$out/repeated.gz"

# ---- lua_decoders ----
out="$(target_dir lua_decoders)"
# mode 0, fuzz.All: i32 150, str "hi", packed [1 2 3], counts {a = 5}, inner {a = 7}, text "x", i64 2^60, fl 1.5
printf '\x00\x08\x96\x01\x72\x02hi\x92\x01\x03\x01\x02\x03\xaa\x01\x05\x0a\x01a\x10\x05\x8a\x01\x02\x08\x07\xc2\x01\x01x\x10\x80\x80\x80\x80\x80\x80\x80\x80\x10\x5d\x00\x00\xc0\x3f' > "$out/all.bin"
# mode 0: by_id {3 = {s = "n"}}, kind 1000, kinds [1 -7] (a negative enum takes ten bytes)
printf '\x00\xb2\x01\x07\x08\x03\x12\x03\x12\x01n\x80\x01\xe8\x07\xd8\x01\x01\xd8\x01\xf9\xff\xff\xff\xff\xff\xff\xff\xff\x01' > "$out/map-and-enums.bin"
# mode 1, fuzz2.Legacy: id 1, name "abc", group G {v = 7}, e B, next {id 2}
printf '\x01\x08\x01\x12\x03abc\x33\x38\x07\x34\x40\x02\x2a\x02\x08\x02' > "$out/legacy.bin"
printf '\x01\x12\x01z' > "$out/legacy-without-id.bin"
# mode 2: a descriptor set of "a.proto", package p, message M { optional int32 x = 1; }
printf '\x02\x0a\x1c\x0a\x07a.proto\x12\x01p\x22\x0e\x0a\x01M\x12\x09\x0a\x01x\x18\x01\x20\x01\x28\x05' > "$out/descriptor-set.bin"
# modes 3 and 4: a format length, a start, the format, the data
printf '\x03\x08\x00<i4hbsc2\x01\x00\x00\x00\x02\x00\x03ab\x00xy' > "$out/struct.bin"
printf '\x03\x04\x02>!4d\x00\x3f\xf0\x00\x00\x00\x00\x00\x00' > "$out/struct-start.bin"
printf '\x04\x05\x00<HIAz\x01\x00\x02\x00\x00\x00abc\x00' > "$out/lpack.bin"
printf '\x04\x03\x00>a2\x00\x00\x00\x00\x00\x00\x00\x02hi' > "$out/lpack-count.bin"

# ---- devserver_request ----
out="$(target_dir devserver_request)"
printf 'GET /client/master/version.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-9\r\n\r\n' > "$out/range.txt"
printf 'HEAD /client/master/version.bin?time=1 HTTP/1.0\r\nConnection: keep-alive\r\nrange: bytes=-5\r\n\r\n' > "$out/suffix.txt"
printf 'GET /empty.bin HTTP/1.1\r\nRange: bytes=3-\r\n\r\n' > "$out/empty-file.txt"
printf 'POST /telemetry/report?app=x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc' > "$out/post.txt"
printf 'GET /out HTTP/1.1\n\n' > "$out/link-out.txt"
printf 'GET /up/secret.txt HTTP/1.1\r\n\r\n' > "$out/link-up.txt"
printf 'GET /%%2e%%2e/secret.txt HTTP/1.1\r\n\r\n' > "$out/escaped-climb.txt"
printf 'GET /client/%%6daster/version.bin HTTP/1.1\r\nRange: bytes=5-2, 1-1\r\n\r\n' > "$out/escaped-and-bad-range.txt"

# ---- ogg_vorbis ----
out="$(target_dir ogg_vorbis)"
# A short sine as 16-bit mono WAV (8000 Hz, 400 frames), encoded by oggenc; a cut copy.
python3 - "$work/sine.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.05))) for i in range(400)))
PY
oggenc -Q -o "$out/sine.ogg" "$work/sine.wav"
head -c 2000 "$out/sine.ogg" > "$out/sine-cut.ogg"

total=$(du -sb "$corpus" | cut -f1)
echo "make-seeds.sh: $(find "$corpus" -type f | wc -l) seeds, $total bytes in $corpus"
