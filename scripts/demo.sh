#!/usr/bin/env bash
# The embedded demo on an existing build:
#   demo.sh BUILD_DIR [--fresh] [--websocket] [kiln-client options]
#
# Packs the sample game (content/game) twice with kiln-pack: the packaged
# version (hot version 1) into the client's streaming-assets folder and the
# next hot version (2), signed with a key pair made for this run, into the
# dev server's folder. Starts kiln-devserver on a free loopback port, writes
# the boot file and the primary configuration for its address, runs
# kiln-client headless against it, stops the server and exits with the
# client's code. The first run downloads the hot update; a second run finds
# its content current. The game greets the dev server's game server over TCP
# (--websocket: over WebSocket); its address reaches the game as the region's
# "login_server". Beside it the dev server runs the fake API and log gateway
# of the in-process SDK over HTTPS (its CA made at start): the SDK "config"
# asset names its hosts, the boot file's "sdk_settings" its log gateway key,
# hosts and user centre key, and the client trusts its CA (--trust-ca).
# --fresh starts over (forgets the downloaded content).
# Everything generated goes under run/demo (KILN_RUN_DIR overrides it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: demo.sh BUILD_DIR [--fresh] [--websocket] [kiln-client options]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
shift
fresh=0
websocket=0
client_args=()
for arg in "$@"; do
  case "$arg" in
    --fresh) fresh=1 ;;
    --websocket) websocket=1 ;;
    *) client_args+=("$arg") ;;
  esac
done

bin="$build/app"
for tool in openssl curl; do
  command -v "$tool" > /dev/null || { echo "demo.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done
for tool in kiln-client kiln-pack kiln-devserver; do
  [ -x "$bin/$tool" ] || { echo "demo.sh: $bin/$tool is missing; build first (scripts/build.sh)" >&2; exit 2; }
done

# The layout the client asks for: "client/<branch>/<platform>/<bucket>/..."
# (branch from the boot file, the Android platform folder and the channel
# file's bucket), hot files under "<app version>/<hot version>/".
branch="master"
platform="Android/default"
app_version="1.0.0"
packaged_hot="1"
next_hot="2"
frames_limit=1800

run="${KILN_RUN_DIR:-$root/run/demo}"
[ "$fresh" = 1 ] && rm -rf "$run"
mkdir -p "$run"
stage="$run/stage"
pack="$run/pack"
streaming="$run/streaming"
server="$run/server"
resources="$run/Resources"
gateway="$run/gateway"
rm -rf "$stage" "$pack" "$streaming" "$server" "$resources" "$gateway"

echo "demo: packing the sample game (packaged $packaged_hot, hot update $next_hot)"
# The game's sources with the Lua run time's own scripts beside them.
mkdir -p "$stage/packaged/Lua/ToLua/Lua"
cp -R "$root/content/game/base/." "$stage/packaged/"
cp "$root/content/streaming/ToLua/"*.lua "$stage/packaged/Lua/ToLua/Lua/"
cp -R "$stage/packaged" "$stage/hot"
cp -R "$root/content/game/hot/." "$stage/hot/"

# A key pair for this run only: the hot list is signed with it and the boot
# file carries its public half. It never leaves run/.
keys="$run/keys"
rm -rf "$keys"
mkdir -p "$keys"
chmod 700 "$keys"
(umask 077 && openssl genpkey -algorithm ed25519 -out "$keys/hotfiles.pem")
public_key="$(openssl pkey -in "$keys/hotfiles.pem" -pubout -outform DER | tail -c 32 | base64 -w0)"

"$bin/kiln-pack" --src "$stage/packaged" --out "$pack/$packaged_hot" --app-version "$app_version" \
  --hot-version "$packaged_hot" --quiet
# The configuration names this run's ports, so it gets a version of its own:
# a client that saved an earlier run's configuration asks for this one.
cfg_version="demo-$(date +%s%N)"
"$bin/kiln-pack" --src "$stage/hot" --out "$pack/$next_hot" --app-version "$app_version" \
  --hot-version "$next_hot" --cfg-version "$cfg_version" --previous "$pack/$packaged_hot/files.bin" --sign-key "$keys/hotfiles.pem" --quiet

# The versions stay 1 and 2 whatever the sample game holds, and a client
# whose content is at version 2 fetches nothing: when the packed lists differ
# from the last run's (the game's files changed), the run starts over.
for list in "$packaged_hot" "$next_hot"; do
  if [ -f "$run/last-files.$list.bin" ] && ! cmp -s "$run/last-files.$list.bin" "$pack/$list/files.bin"; then
    echo "demo: the sample game changed since the last run; starting over"
    rm -rf "$run/data"
    break
  fi
done
for list in "$packaged_hot" "$next_hot"; do cp "$pack/$list/files.bin" "$run/last-files.$list.bin"; done

mkdir -p "$streaming"
cp "$root/content/streaming/channel.json" "$streaming/"
cp -R "$pack/$packaged_hot/." "$streaming/"

prefix="$server/client/$branch/$platform"
mkdir -p "$prefix/$app_version" "$server/client/apps"
cp -R "$pack/$packaged_hot" "$prefix/$app_version/$packaged_hot"
cp -R "$pack/$next_hot" "$prefix/$app_version/$next_hot"
cp "$pack/$next_hot/version.bin" "$prefix/version.bin"
printf '{"appUrl": "", "marketUrl": ""}\n' > "$server/client/apps/ostrel_android.json"

# The fake gateway: two HTTPS listeners, development credentials made for the run.
sdk_bearer="kiln-demo-$(openssl rand -hex 8)"
log_key="$(openssl rand -hex 16 | tr 'a-f' 'A-F')"
mkdir -p "$gateway"
cat > "$gateway/gateway.json" <<GATEWAY
{"bearer_token": "$sdk_bearer", "log_gateway_key": "$log_key", "listeners": 2, "tls_dir": "tls"}
GATEWAY

"$bin/kiln-devserver" --root "$server" --log --gateway "$gateway/gateway.json" \
  > "$run/devserver.out" 2> "$run/devserver.log" &
server_pid=$!
stop_server() {
  kill -TERM "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT
url=""
for _ in $(seq 100); do
  url="$(sed -n 's/^kiln-devserver listening on //p' "$run/devserver.out")"
  [ -n "$url" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "demo: kiln-devserver did not start:" >&2
    cat "$run/devserver.log" >&2
    exit 2
  fi
  sleep 0.1
done
[ -n "$url" ] || { echo "demo: kiln-devserver printed no address" >&2; exit 2; }
echo "demo: kiln-devserver listening on $url"
# "kiln-devserver game server on tcp://127.0.0.1:P and ws://127.0.0.1:W"
game_line="$(sed -n 's/^kiln-devserver game server on //p' "$run/devserver.out")"
[ -n "$game_line" ] || { echo "demo: kiln-devserver printed no game server address" >&2; exit 2; }
if [ "$websocket" = 1 ]; then
  game_server="${game_line##* and }/game"
else
  game_server="${game_line%% and *}"
fi
echo "demo: game server $game_server"

# "kiln-devserver gateway on https://127.0.0.1:P" per listener, its CA file and the user centre's key.
gateway_hosts="$(sed -n 's|^kiln-devserver gateway on https://||p' "$run/devserver.out")"
gateway_ca="$(sed -n 's/^kiln-devserver gateway CA file //p' "$run/devserver.out")"
ucenter_key="$(sed -n 's/^kiln-devserver gateway user centre key //p' "$run/devserver.out")"
[ -n "$gateway_hosts" ] && [ -n "$gateway_ca" ] && [ -n "$ucenter_key" ] ||
  { echo "demo: kiln-devserver printed no gateway addresses" >&2; exit 2; }
host_entries=""
host_names=""
for host in $gateway_hosts; do
  host_entries="$host_entries${host_entries:+, }{\"default_host\": \"$host\"}"
  host_names="$host_names${host_names:+, }\"$host\""
done
echo "demo: fake gateway on $host_names"

# The SDK configuration asset the in-process registry reads ("config" among
# the packaged resources): the built-in services and the gateway's hosts.
mkdir -p "$resources"
cat > "$resources/config.txt" <<CONFIG
{"cfg": {"0": {"0": {
  "modules": {
    "builtin": {"app_key": "kiln-demo-app", "@game_id": "kiln-demo", "retail_id": "1", "sdk_version": "1.0.0"},
    "module_Network_gateway_default": {"authorization": "$sdk_bearer", "requestTimeOut": 10,
      "gateway_config": [{"region": "local", "routeList": [{"protocol": "HTTP", "hostList": [$host_entries]}]}]}
  },
  "service": {"builtin": ["IDeviceService", "IPackageService"], "module_Network_gateway_default": ["IGatewayService"]}
}}}}
CONFIG

# The region's configuration, on the server and in the boot file alike. The
# telemetry appends its fields with "&", so the report address has a query.
region_config="{\"region_id\": 1, \"is_abroad\": true, \"report_mode\": true,
    \"web_addr\": [\"$url\"], \"bug_report_url\": \"$url/telemetry/report?app=kiln-demo\", \"time_server\": [\"$url/time\"],
    \"login_server\": \"$game_server\"}"
printf '[%s]\n' "$region_config" > "$prefix/primary_conf.bin.tmp"
mv "$prefix/primary_conf.bin.tmp" "$prefix/primary_conf.bin"
cat > "$run/boot.json" <<BOOT
{
  "branch": "$branch",
  "build_timestamp": "kiln-demo",
  "region_id": 1,
  "update_mode": true,
  "lua_bundle_mode": true,
  "res_bundle_mode": true,
  "http_request_timeout_millis": 4000,
  "http_readwrite_timeout_millis": 7000,
  "hotfiles_public_key": "$public_key",
  "local_configs": [$region_config],
  "sdk_settings": {"log_gateway_key": "$log_key", "log_hosts_overseas": [$host_names],
                   "user_centre_public_key": "$ucenter_key", "bearer_token": "$sdk_bearer"}
}
BOOT

echo "demo: kiln-client --boot $run/boot.json --streaming $streaming --data $run/data --trust-ca $gateway_ca"
set +e
"$bin/kiln-client" --boot "$run/boot.json" --streaming "$streaming" --data "$run/data" \
  --trust-ca "$gateway_ca" --frames "$frames_limit" "${client_args[@]}"
code=$?
set -e
reports="$(curl -s "$url/telemetry/count" 2>/dev/null || true)"
echo "demo: kiln-client exited with $code; telemetry received by the dev server: ${reports:-unknown}"
exit "$code"
