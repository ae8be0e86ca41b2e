# Sourced by the build scripts: makes sure the Debian packages a task needs
# are installed. As root it installs what is missing; otherwise it prints the
# command that would and stops.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep 'install ok installed' >/dev/null; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    # apt's own chatter goes to a log, shown only when it fails.
    local log
    log=$(mktemp)
    DEBIAN_FRONTEND=noninteractive apt-get update -qq >"$log" 2>&1 &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >>"$log" 2>&1 || {
        cat "$log"
        rm -f "$log"
        echo "Could not install: ${missing[*]}"
        exit 1
      }
    rm -f "$log"
  else
    # A fresh image has no package lists yet, and may have no sudo.
    echo "Missing Debian packages. Install them with sudo:"
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    echo "or as root, with su:"
    echo "  su -c 'apt-get update && apt-get install -y ${missing[*]}'"
    exit 1
  fi
}

# What building and running the program needs. The big-number and float-text
# libraries other than GMP and the standard library (Boost.Multiprecision,
# {fmt}) are header-only; the tests build the number layer with each of them.
# The SQLite extension needs SQLite's headers, the Python package pybind11
# and Python's headers (Debian's Python, which the package is built for).
build_packages=(g++ cmake make libgmp-dev libedit-dev libsqlite3-dev pybind11-dev python3-dev)
# What the tests need besides: GoogleTest, the format check, the terminal and
# pipe tests, the memory check, the fuzz targets (clang with libFuzzer),
# pkg-config for the outside program built against the installed library,
# lintian for the Debian package, and the number layer's other backends
# (Boost.Multiprecision, {fmt}), against which the number tests run too,
# Google Benchmark, whose micro-benchmarks are built to keep them compiling,
# mandoc, whose lint checks the manual pages, tmux, a real terminal whose
# screen the terminal test reads, and for the SQL and Python doors the sqlite3
# program, pytest, mypy, numpy and pandas (whose types the package gives when
# they are installed), and pip with setuptools and pybind11's build helpers
# for `pip install`.
test_packages=(libgtest-dev clang-format python3 valgrind clang-14 libclang-rt-14-dev pkgconf lintian
  libboost-dev libfmt-dev libbenchmark-dev mandoc tmux
  sqlite3 python3-pytest mypy python3-numpy python3-pandas python3-pip python3-setuptools
  python3-pybind11)
# What building the Debian package needs besides: dpkg-buildflags and
# dpkg-shlibdeps (which CPack runs for the dependencies), and file, with
# which CPack finds the executables among the packaged files.
package_packages=(dpkg-dev file)
# What the browser page needs: emscripten (whose JavaScript optimizer needs
# Debian's acorn), CMake, and the header-only libraries of the portable number
# layer (Boost.Multiprecision, {fmt}). Its test drives Debian's Chromium
# through ChromeDriver with Selenium; the npm package's types are checked with
# Debian's TypeScript compiler (tsc).
web_packages=(emscripten node-acorn cmake make libboost-dev libfmt-dev)
web_test_packages=(chromium chromium-driver python3-selenium node-typescript)
# The peers of the benchmark suite's data benchmark, besides the npm package
# it installs into its build directory (bench/peers/package.json).
bench_peer_packages=(python3-periodictable)
