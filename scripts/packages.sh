# Sourced by the build scripts: makes sure the Debian packages a task needs
# are installed. As root it installs what is missing; otherwise it prints the
# command that would and stops.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null || {
        echo "Could not install: ${missing[*]}"
        exit 1
      }
  else
    echo "Missing Debian packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

# What building and running the program needs. The big-number and float-text
# libraries other than GMP and the standard library (Boost.Multiprecision,
# {fmt}) are header-only; the tests build the number layer with each of them.
build_packages=(g++ cmake make libgmp-dev libedit-dev libboost-dev libfmt-dev)
# What the tests need besides: GoogleTest, the format check, the terminal and
# pipe tests, the memory check, and the fuzz targets (clang with libFuzzer).
test_packages=(libgtest-dev clang-format python3 valgrind clang-14 libclang-rt-14-dev)
