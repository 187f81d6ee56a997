#!/usr/bin/env bash
# Fails when a library includes a header of a library above it. The libraries link one way:
# oc_basics, oc_core, oc_data, oc_services, oc_engine, oc_juceui, app; the platform stand-ins include none
# of them. One tie is allowed: the audio engine (oc_core) plays the data model's track media through the
# header-only interfaces named below, so that oc_core links without oc_data.
set -euo pipefail
cd "$(dirname "$0")/.."

core_may_include="oc_data/general/oc_ITrackMedia.h oc_data/general/oc_ITrackRef.h oc_data/general/oc_TrackRefColumn.h"

# Each of them stays header-only, and what it includes of oc_data is named here too.
for header in $core_may_include; do
  if [ -e "modules/${header%.h}.cpp" ]; then
    echo "modules/$header, which oc_core may include, has a source of its own" >&2
    exit 1
  fi
  { grep -oE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"oc_data/[^"]+"' "modules/$header" || true; } |
    sed 's/^[^"]*"//; s/"$//' |
    while read -r included; do
      case " $core_may_include " in
        *" $included "*) ;;
        *) echo "modules/$header, which oc_core may include, includes $included, which it may not" >&2; exit 1 ;;
      esac
    done
done

grep -rHoE --include='*.h' --include='*.cpp' --include='*.c' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' \
  modules app platform |
  awk -v core_may_include="$core_may_include" '
    BEGIN {
      split(core_may_include, allowed, " ")
      for (i in allowed) core_allowed[allowed[i]] = 1
      n = split("oc_basics oc_core oc_data oc_services oc_engine oc_juceui app", order, " ")
      for (i = 1; i <= n; i++) rank[order[i]] = i
    }
    function library(path,    parts) {
      split(path, parts, "/")
      return parts[1]
    }
    {
      file = substr($0, 1, index($0, ":") - 1)
      header = $0
      sub(/^[^"]*"/, "", header)
      sub(/".*$/, "", header)
      if (file ~ /^modules\//) { from_path = substr(file, 9); from = library(from_path) }
      else if (file ~ /^app\//) { from_path = file; from = "app" }
      else { from_path = file; from = "platform" }
      to = library(header)
      if (!(to in rank)) next
      if (from == "platform") {
        printf "%s, a platform stand-in, includes %s of %s\n", file, header, to
      } else {
        if (!(from in rank) || rank[to] <= rank[from]) next
        if (from == "oc_core" && header in core_allowed) next
        printf "%s (%s) includes %s (%s), a library above it\n", file, from, header, to
      }
      failed = 1
    }
    END { exit failed ? 1 : 0 }
  ' && echo "layers: no include up the layers"
