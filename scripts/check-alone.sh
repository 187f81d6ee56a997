#!/usr/bin/env bash
# Fails when a source or header does not compile on its own. The unity build compiles the sources in batches,
# where one file's includes serve the next: a missing include shows only in a build with OC_UNITY_BUILD=OFF.
# This check parses each file alone (-fsyntax-only, with its target's flags from the configured build's
# compile_commands.json), by default only the files a change touches, so that it costs seconds, not a second
# build. JUCE's GUI header is parsed once a set of flags and handed to each file precompiled (a file that
# fails so is parsed again without it): what that leaves unchecked is a file that uses JUCE without including
# it, which the module headers all do.
#
# Usage: check-alone.sh <build dir> [--all | files...]
#   no files: the sources and headers changed since the merge base with main (or, on main itself, by the
#   last commit), the uncommitted ones included; OC_ALONE_BASE names another base.
#   --all: every source and header of modules/, app/, platform/ and tests/.
# Environment: OC_JOBS (files at once; default the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:?usage: check-alone.sh <build dir> [--all | files...]}
shift
[ -f "$build_dir/compile_commands.json" ] || { echo "check-alone: $build_dir is not configured" >&2; exit 1; }

folders=(modules app platform tests)
if [ "${1:-}" = "--all" ]; then
  mapfile -t files < <(git ls-files -- "${folders[@]}" | grep -E '\.(cpp|h)$')
elif [ $# -gt 0 ]; then
  files=("$@")
else
  if ! git rev-parse --git-dir >/dev/null 2>&1; then
    echo "check-alone: not a git checkout, nothing to compare"
    exit 0
  fi
  base=${OC_ALONE_BASE:-}
  if [ -z "$base" ]; then
    base=$(git merge-base HEAD main 2>/dev/null || git merge-base HEAD origin/main 2>/dev/null || true)
    # On main itself the change is the last commit.
    if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
      base=$(git rev-parse --verify -q HEAD~1 || true)
    fi
  fi
  [ -n "$base" ] || { echo "check-alone: no base to compare with"; exit 0; }
  mapfile -t files < <({
    git diff --name-only --diff-filter=d "$base" -- "${folders[@]}"
    git ls-files --others --exclude-standard -- "${folders[@]}"
  } | grep -E '\.(cpp|h)$' | sort -u)
fi

if [ ${#files[@]} -eq 0 ]; then
  echo "check-alone: no sources or headers changed"
  exit 0
fi

exec python3 - "$build_dir" "${OC_JOBS:-$(nproc)}" "${files[@]}" <<'EOF'
import concurrent.futures, hashlib, json, os, re, shlex, subprocess, sys, tempfile

build_dir, jobs, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
root = os.getcwd()
entries = json.load(open(os.path.join(build_dir, "compile_commands.json")))

# The build's own precompiled header comes in as "-Xclang -include-pch -Xclang <pch> -Xclang -include -Xclang
# <header>": it would include JUCE and GoogleTest into every file, so it is left out.
def without_build_pch(args):
    kept, i = [], 0
    while i < len(args):
        if args[i] == "-Xclang" and i + 3 < len(args) and args[i + 1] in ("-include-pch", "-include"):
            i += 4
        elif args[i] == "-Winvalid-pch":
            i += 1
        else:
            kept.append(args[i])
            i += 1
    return kept
def arguments(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [], False
    for arg in without_build_pch(args):
        if skip:
            skip = False
        elif arg in ("-o", "-MT", "-MF", "-MQ"):
            skip = True
        elif arg in ("-c", "-MD", "-MMD") or arg == entry["file"]:
            pass
        else:
            kept.append(arg)
    return entry["directory"], tuple(kept)

# A source takes the flags of the unity batch (or its own entry) that compiles it.
flags = {}
for entry in entries:
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if "/Unity/unity_" in path:
        for line in open(path):
            match = re.match(r'#include "(.*)"', line)
            if match:
                flags[os.path.realpath(match.group(1))] = arguments(entry)
    else:
        flags.setdefault(path, arguments(entry))

by_folder = {}
for source, value in sorted(flags.items()):
    by_folder.setdefault(os.path.dirname(source), value)

def nearest(folder):
    while folder.startswith(root) and folder != root:
        if folder in by_folder:
            return by_folder[folder]
        folder = os.path.dirname(folder)
    return None

def own_source(header):
    # The source of the same name whose first include is the header checks it as well.
    source = header[: -len(".h")] + ".cpp"
    if not os.path.exists(source):
        return None
    for line in open(source, errors="replace"):
        match = re.match(r'\s*#\s*include\s*"(.*)"', line)
        if match:
            return source if header.endswith("/" + match.group(1)) else None
    return None

# A header is checked through its own source when that includes it first, else by a one-line translation
# unit that includes it, under the flags of a source in its folder or the nearest folder above.
checks, seen = [], set()
for name in files:
    path = os.path.realpath(name)
    if not os.path.exists(path):
        continue
    if path.endswith(".h") and own_source(path) is not None:
        path = own_source(path)
    if path in seen:
        continue
    seen.add(path)
    found = flags.get(path) if path.endswith(".cpp") else nearest(os.path.dirname(path))
    if found is None:
        print(f"check-alone: no flags for {os.path.relpath(path, root)}, left out", file=sys.stderr)
        continue
    checks.append((path, found))

work = tempfile.mkdtemp(prefix="oc-alone-")
prefix_header = os.path.join(work, "prefix.h")
with open(prefix_header, "w") as out:
    out.write("#include <juce_gui_basics/juce_gui_basics.h>\n")

def precompile(found):
    directory, args = found
    if not any("juce" in arg for arg in args):
        return found, None
    pch = os.path.join(work, hashlib.sha1("\0".join((directory,) + args).encode()).hexdigest() + ".pch")
    run = subprocess.run(list(args) + ["-x", "c++-header", prefix_header, "-o", pch], cwd=directory,
                         capture_output=True, text=True)
    return found, pch if run.returncode == 0 else None

def parse(path, found, pch):
    directory, args = found
    command = list(args) + (["-include-pch", pch] if pch else []) + ["-fsyntax-only"]
    if path.endswith(".cpp"):
        return subprocess.run(command + [path], cwd=directory, capture_output=True, text=True)
    return subprocess.run(command + ["-x", "c++", "-"], cwd=directory, capture_output=True, text=True,
                          input=f'#include "{path}"\n')

def check(path, found, pch):
    run = parse(path, found, pch)
    # A file that sets JUCE's options before including it (the X11 ones) needs its own parse of JUCE.
    if run.returncode != 0 and pch:
        run = parse(path, found, None)
    return path, run.returncode, run.stderr

print(f"check-alone: {len(checks)} files, each on its own", flush=True)
failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
    pchs = dict(pool.map(precompile, sorted({found for _, found in checks})))
    for path, code, errors in pool.map(lambda item: check(item[0], item[1], pchs[item[1]]), checks):
        if code != 0:
            failed += 1
            print(f"== {os.path.relpath(path, root)} does not compile on its own:\n{errors}", flush=True)
subprocess.run(["rm", "-rf", work])
if failed:
    print(f"check-alone: {failed} files need their own includes")
    sys.exit(1)
EOF
