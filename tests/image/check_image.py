#!/usr/bin/env python3
"""Checks an installed phone image and lists it.

The image is what `cmake --install <build> --prefix <dir>` lays out (with
--install-from <build> this script lays it out first, in an emptied <dir>);
the build's image_manifest.txt names every file it must hold. Every file of the
image is a manifest entry or, with --dev, a public header under include/.
Programs and libraries are checked with readelf: for the phone (--target arm)
ELF32, ARM, EABI version 5, soft-float, ARMv5TE at most, programs
position-dependent (the Android 2.x loader runs no PIE) and libraries
position-independent without text relocations; for the build machine
(--target host) the same layout and links. Each library exports exactly its
interface (its own export check, run with the target's nm), and each file
needs only the libraries allowed below or those of the image itself.

Exit status 0 when every check holds, 1 otherwise; the findings and the
listing go to standard output.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

# The NEEDED entries a program or library of the image may have, besides the
# image's own libraries: what the phone provides.
ALLOWED_NEEDED = {
    # The C library, POSIX threads and dynamic loading live in it.
    "libc.so.6": "C library",
    # The math library.
    "libm.so.6": "math library",
    # POSIX threads: part of the C library since glibc 2.34; older links name it.
    "libpthread.so.0": "POSIX threads",
    # dlopen and dlsym, for a program that loads a vendor library at run time.
    "libdl.so.2": "dynamic loading",
    # The dynamic loader, named by code that uses thread-local storage
    # (__tls_get_addr); on the phone its part is the platform's linker.
    "ld-linux.so.3": "dynamic loader (ARM)",
    "ld-linux-x86-64.so.2": "dynamic loader (build machine)",
    # The C++ runtime.
    "libstdc++.so.6": "C++ runtime",
    # The compiler's runtime: unwinder and the ARM EABI helpers.
    "libgcc_s.so.1": "compiler runtime",
    # WLAN test library, a vendor library of the phone: quillotservice links
    # it; the tree's stand-in is not part of the image.
    "libquillot.so": "WLAN test library (vendor)",
    # Camera vendor library of the phone, for cameratest; not part of the image.
    "libkamtrax.so": "camera vendor library (vendor)",
}

# ARM architectures the phone's ARMv5TE runs (readelf -A Tag_CPU_arch).
ARM_ARCHES = {"v4", "v4T", "v5T", "v5TE"}

HEADER_PROBE = """\
#include <khwr.h>
#include <qorvcmn/qorvcmn.h>
#include <sthmb/sthmb.h>

int main(void) {
  void *entries[3];
  entries[0] = (void *)sthmb_open;
  entries[1] = (void *)scmn_malloc_align32;
  entries[2] = (void *)KHWRCreate;
  return entries[0] && entries[1] && entries[2] ? 0 : 1;
}
"""


class Check:
    def __init__(self):
        self.failures = []

    def fail(self, path, text):
        self.failures.append(f"{path}: {text}")


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def read_manifest(path):
    entries = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            entries[fields[0]] = (fields[1], fields[2] if len(fields) > 2 else None)
    return entries


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def elf_facts(readelf, path):
    """Header fields, dynamic entries and ARM attributes of one ELF file."""
    rc, out = run([readelf, "-W", "-h", "-d", "-A", path])
    facts = {"header": {}, "needed": [], "dynamic": set(), "cpu_arch": None, "rc": rc}
    for line in out.splitlines():
        s = line.strip()
        if ":" in s and not s.startswith("0x"):
            key, _, value = s.partition(":")
            facts["header"].setdefault(key.strip(), value.strip())
        if s.startswith("0x") and "(" in s:
            tag = s.split("(", 1)[1].split(")", 1)[0]
            facts["dynamic"].add(tag)
            if tag == "NEEDED" and "[" in s:
                facts["needed"].append(s.rsplit("[", 1)[1].rstrip("]"))
        if s.startswith("Tag_CPU_arch:"):
            facts["cpu_arch"] = s.split(":", 1)[1].strip()
    return facts


def check_elf(check, target, readelf, rel, path, kind, own_libraries):
    f = elf_facts(readelf, path)
    if f["rc"] != 0:
        check.fail(rel, "readelf cannot read it")
        return
    h = f["header"]
    elf_type = h.get("Type", "").split(" ")[0]
    if target == "arm":
        if h.get("Class") != "ELF32":
            check.fail(rel, f"class {h.get('Class')}, not ELF32")
        if h.get("Data", "").find("little endian") < 0:
            check.fail(rel, f"data {h.get('Data')}, not little endian")
        if h.get("Machine") != "ARM":
            check.fail(rel, f"machine {h.get('Machine')}, not ARM")
        flags = h.get("Flags", "")
        if "Version5 EABI" not in flags or "soft-float ABI" not in flags:
            check.fail(rel, f"flags '{flags}', not EABI version 5 with the soft-float ABI")
        if f["cpu_arch"] not in ARM_ARCHES:
            check.fail(rel, f"CPU architecture {f['cpu_arch']}, beyond ARMv5TE")
        want = {"program": "EXEC", "library": "DYN"}.get(kind)
        if want and elf_type != want:
            check.fail(rel, f"type {elf_type}, a {kind} of the phone is {want}")
    else:
        host = elf_facts(readelf, sys.executable)["header"]
        for key in ("Class", "Machine"):
            if h.get(key) != host.get(key):
                check.fail(rel, f"{key.lower()} {h.get(key)}, not the build machine's {host.get(key)}")
        if kind == "library" and elf_type != "DYN":
            check.fail(rel, f"type {elf_type}, a library is DYN")
    if kind == "data":
        check.fail(rel, "an ELF file where the image holds data")
    if "TEXTREL" in f["dynamic"]:
        check.fail(rel, "has text relocations")
    for tag in ("RPATH", "RUNPATH"):
        if tag in f["dynamic"]:
            check.fail(rel, f"has a {tag} (the phone finds libraries in /system/lib)")
    for name in f["needed"]:
        if name not in ALLOWED_NEEDED and name not in own_libraries:
            check.fail(rel, f"needs {name}, which is neither the phone's nor the image's")


def check_exports(check, nm, rel, path, script):
    rc, out = run(["cmake", f"-DNM={nm}", f"-DLIB={path}", "-P", script])
    if rc != 0:
        lines = [l for l in out.splitlines() if l.strip()]
        check.fail(rel, "export check failed: " + " | ".join(lines[:6]))


def check_headers(check, cc, prefix):
    include = os.path.join(prefix, "include")
    lib = os.path.join(prefix, "system", "lib")
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "probe.c")
        with open(src, "w") as f:
            f.write(HEADER_PROBE)
        rc, out = run([cc, "-std=c99", "-Wall", "-Wextra", "-Werror", "-I", include, src,
                       "-o", os.path.join(tmp, "probe"), "-L", lib, f"-Wl,-rpath-link,{lib}",
                       "-lsthmb", "-lqorvcmn", "-lkhwr"])
        if rc != 0:
            check.fail("include", "a C caller does not build against the headers and "
                       "libraries: " + " | ".join(out.splitlines()[:6]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--prefix", required=True, help="the installed image")
    ap.add_argument("--install-from", metavar="BUILD",
                    help="install this build (image and dev) into the emptied prefix first")
    ap.add_argument("--strip", action="store_true", help="install stripped, as the phone holds it")
    ap.add_argument("--manifest", help="the build's image_manifest.txt (default: the build's)")
    ap.add_argument("--target", choices=("arm", "host"), required=True)
    ap.add_argument("--readelf", default="readelf")
    ap.add_argument("--nm", default="nm", help="nm for the target")
    ap.add_argument("--cc", help="C compiler for the target: build a caller against include/")
    ap.add_argument("--dev", action="store_true", help="the dev component is installed too")
    a = ap.parse_args()

    if a.install_from:
        shutil.rmtree(a.prefix, ignore_errors=True)
        for component in ([], ["--component", "dev"]):
            cmd = ["cmake", "--install", a.install_from, "--prefix", a.prefix] + component
            rc, out = run(cmd + (["--strip"] if a.strip else []))
            if rc != 0:
                print(out)
                print(f"  FAIL {' '.join(cmd)}")
                return 1
        a.dev = True
    if not a.manifest:
        if not a.install_from:
            ap.error("--manifest or --install-from is needed")
        a.manifest = os.path.join(a.install_from, "image_manifest.txt")

    check = Check()
    manifest = read_manifest(a.manifest)
    own_libraries = {os.path.basename(p) for p, (kind, _) in manifest.items() if kind == "library"}
    found = {}
    for root, dirs, files in os.walk(a.prefix):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            found[os.path.relpath(path, a.prefix)] = path
    for rel in sorted(manifest):
        if rel not in found:
            check.fail(rel, "missing from the image")
    for rel, path in sorted(found.items()):
        kind, script = manifest.get(rel, (None, None))
        if kind is None:
            if not (a.dev and rel.startswith("include/") and rel.endswith(".h")):
                check.fail(rel, "not part of the image")
        if os.path.islink(path) or not os.path.isfile(path):
            check.fail(rel, "not a plain file")
            continue
        if is_elf(path):
            check_elf(check, a.target, a.readelf, rel, path, kind, own_libraries)
        elif kind in ("program", "library"):
            check.fail(rel, "not an ELF file")
        if kind == "library" and script:
            check_exports(check, a.nm, rel, path, script)
    if a.dev and a.cc:
        check_headers(check, a.cc, a.prefix)

    total = sum(os.path.getsize(p) for p in found.values())
    print(f"  image {a.prefix}: {len(found)} files, {total} bytes")
    for rel, path in sorted(found.items()):
        print(f"    {os.path.getsize(path):>10}  {rel}")
    for line in check.failures:
        print(f"  FAIL {line}")
    if not check.failures:
        print(f"  image checks passed ({a.target})")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
