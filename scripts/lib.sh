# What the project's scripts share; sourced, never run. Needs bash.

namecard_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Chromium's sandbox cannot run as root; only there is it switched off.
disable_sandbox_as_root() {
  if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
}

# True where a network namespace with loopback only can be made (as root, with unshare).
can_isolate() {
  [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null
}

# Runs the command in a network namespace that has loopback only, so that nothing it starts can
# reach past this machine; says so, and runs it as it is, where no such namespace can be made.
# Shell functions the command calls must be exported first (export -f).
run_isolated() {
  if can_isolate; then
    unshare -n bash -c 'ip link set lo up && exec "$@"' bash "$@"
  else
    echo "warning: cannot make a loopback-only network namespace (needs root); running without one"
    "$@"
  fi
}

# Every build the scripts make goes through ccache where it is installed. Paths below the source
# root are hashed relative to it, and the build folder is left out of the hash, so a clean clone in
# another folder, or a second build folder, hits the cache that earlier builds filled. Depend mode
# takes the headers from the compiler's own dependency file: a miss, which is every file of a
# first build, then costs no extra run of the preprocessor.
# A unity build compiles each library's files together, which parses Qt's headers once a batch
# instead of once a file: a third less work for a first build. A developer's own build folder
# keeps file-by-file builds, where a change recompiles one file and not its batch.
build_options=(-DCMAKE_UNITY_BUILD=ON)
use_ccache() {
  hash -r
  command -v ccache >/dev/null || return 0
  export CCACHE_BASEDIR="$namecard_root" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
  # Qt's test library defines its test's source and build folders for QFINDTESTDATA and
  # QTEST_MAIN, which no test here uses (they run under GoogleTest): left out of the hash, so
  # those objects too are found from another folder.
  export CCACHE_IGNOREOPTIONS="-DQT_TESTCASE_SOURCEDIR=* -DQT_TESTCASE_BUILDDIR=*"
  case " ${build_options[*]} " in
    *" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "*) ;;
    *) build_options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache) ;;
  esac
}
use_ccache

# Installs what is missing (scripts/install-deps.sh), then looks for ccache again: on a fresh
# machine it arrives only now, and the first build is the one that fills its cache.
install_dependencies() {
  "$namecard_root/scripts/install-deps.sh"
  use_ccache
}

# CMake's unity batches include their sources by absolute path, so a clean clone in another
# folder would never find them in the cache. Once a build folder is configured, its batches
# include the sources relative to the source root instead, which unity builds put on the include
# path (CMakeLists.txt). Only batches that still name the root are rewritten, so a second run
# recompiles nothing.
relocate_unity_batches() {
  find "$1" -path '*/Unity/unity_*' -name '*.cxx' -exec grep -lF "#include \"$namecard_root/" {} + \
    | xargs -r sed -i "s|^#include \"$namecard_root/|#include \"|" || true
}

# lintian on a Debian package: errors fail, warnings and notes are shown (without the note that
# it runs as root).
run_lintian() {
  local deb=$1 log status=0
  log=$(mktemp)
  lintian --fail-on error "$deb" >"$log" 2>&1 || status=$?
  grep -v 'running with root privileges' "$log" || true
  rm -f "$log"
  [ "$status" -eq 0 ] || { echo "lintian reports errors in $deb"; return 1; }
}

# Starts openbox on the current X display and waits until it manages it; sets openbox_pid.
start_openbox() {
  openbox --sm-disable >/dev/null 2>&1 &
  openbox_pid=$!
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
}

# The slowest test suites of the last ctest run in a build folder (default 8), from ctest's own
# log: where a test run's time goes.
slowest_tests() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  echo "   slowest suites in $1:"
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
       /^Test time = / { printf "   %7.1f s  %s\n", $4, name }' "$log" \
    | sort -rn | head -n "${2:-8}" || true
}

# Processor seconds, user and system, of the commands this script's shell has run and waited
# for (the kernel's count for its process, read from within command substitutions too).
children_cpu_seconds() {
  local ticks
  ticks=$(getconf CLK_TCK)
  # The process's name (second field) may hold spaces: the fields are counted after its ")".
  sed 's/.*) //' "/proc/$$/stat" | awk -v hz="$ticks" '{ printf "%d", ($14 + $15) / hz }'
}

# Prints how long a phase of a script took, counted from the previous call (or the start): the
# wall-clock time, the processor time of what it ran (a busy machine stretches the first, hardly
# the second) and the machine's load over the last minute.
phase_started=$SECONDS
phase_cpu_started=$(children_cpu_seconds)
phase_done() {
  local cpu load
  cpu=$(children_cpu_seconds)
  read -r load _ </proc/loadavg
  echo "   ($1: $((SECONDS - phase_started)) s, processor $((cpu - phase_cpu_started)) s, load $load)"
  phase_started=$SECONDS
  phase_cpu_started=$cpu
}

# Links with lld where it is installed: the test command links some seventy programs and modules,
# each in a fraction of the GNU linker's time.
fast_linker_options() {
  command -v ld.lld >/dev/null || return 0
  local flag
  for flag in EXE SHARED MODULE; do
    echo "-DCMAKE_${flag}_LINKER_FLAGS=-fuse-ld=lld"
  done
}
