# Shared by scripts/test and scripts/demo: installs what is missing and builds.

VXO_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libboost-context-dev qt6-base-dev fonts-ipafont-gothic xvfb xauth gcc-multilib binutils gdb srecord)
# scripts/fuzz only: clang with libFuzzer and the sanitizer run-times.
VXO_FUZZ_PACKAGES=(clang libclang-rt-dev)

# vxo_install_missing [package...]   (default: VXO_PACKAGES)
vxo_install_missing() {
  local missing=()
  local p
  local wanted=("${VXO_PACKAGES[@]}")
  [ $# -gt 0 ] && wanted=("$@")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Parallel jobs: VXO_JOBS, else every core.
vxo_jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  echo "${VXO_JOBS:-$n}"
}

# vxo_build DIR [cmake options...]
vxo_build() {
  local dir=$1
  shift
  vxo_build_targets "$dir" all "$@"
}

# vxo_build_targets DIR TARGET [cmake options...]
vxo_build_targets() {
  local dir=$1 target=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  local log
  log=$(mktemp)
  if ! cmake --build "$dir" -j "$(vxo_jobs)" --target "$target" >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    return 1
  fi
  # The compiler's and linker's diagnostics, not file names that hold the words.
  grep -E '(: |^)(fatal error|error|warning): ' "$log" || true
  rm -f "$log"
}
