"""The module alembra._alembra, built against the installed Alembra library,
which pkg-config finds (set PKG_CONFIG_PATH for a library installed outside
the system's folders; its folder is then recorded in the module, so that the
module finds the library when it is loaded)."""

import shlex
import subprocess

from pybind11.setup_helpers import Pybind11Extension
from setuptools import setup


def pkg_config(*options):
    try:
        out = subprocess.run(["pkg-config", *options, "alembra"], capture_output=True, text=True,
                             check=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit("the Alembra library was not found: install libalembra-dev, or set "
                         "PKG_CONFIG_PATH to the folder of its alembra.pc") from e
    return shlex.split(out)


libdir = pkg_config("--variable=libdir")[0]
system_dirs = ("/usr/lib", "/usr/lib64", "/lib", "/usr/lib/x86_64-linux-gnu")
extension = Pybind11Extension(
    "alembra._alembra",
    ["src/module.cpp"],
    cxx_std=20,
    include_dirs=[flag[2:] for flag in pkg_config("--cflags-only-I")],
    library_dirs=[libdir],
    libraries=["alembra"],
    runtime_library_dirs=[] if libdir.rstrip("/") in system_dirs else [libdir],
)

setup(ext_modules=[extension])
