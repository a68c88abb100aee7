#!/usr/bin/env python3
"""The relink kit of the static Linux program (tools/make-relink-kit.sh).

    relink_kit_test.py --build BUILD_DIR --menu PATH

The kit made from the build links, with the system's static C library, into exactly the
program the build made, and takes the compiler arguments a user adds. Bad input gets a clear
message, exit status 2, and leaves nothing behind and the output folder as it was.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "tools" / "make-relink-kit.sh"
LINK_TXT = Path("toolkit/x11/CMakeFiles/velmorra.dir/link.txt")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def make_kit(build, out):
    return subprocess.run(["bash", str(SCRIPT), str(build), str(out)], capture_output=True,
                          text=True, timeout=120)


def relink(kit, *extra):
    return subprocess.run([str(kit / "relink.sh"), *extra], capture_output=True, text=True,
                          timeout=300)


def good_kit(build, menu, work):
    kit = work / "kit"
    r = make_kit(build, kit)
    check(r.returncode == 0, "the kit is made: " + r.stderr)
    if r.returncode != 0:
        return
    names = sorted(p.name for p in (kit / "objects").iterdir())
    check(not any("libc.a" in n or n.endswith("-libm.a") for n in names),
          "the C library is not in the kit: %s" % names)
    check((kit / "licences" / "glibc-LGPL-2.1.txt").is_file(), "the kit carries the LGPL")
    check((kit / "README").is_file() and os.access(kit / "relink.sh", os.X_OK),
          "the kit has its README and an executable relink.sh")
    # Moved elsewhere, as a user would unpack it.
    moved = work / "unpacked here"
    shutil.move(str(kit), str(moved))
    r = relink(moved)
    check(r.returncode == 0, "the kit links: " + r.stderr[-2000:])
    check((moved / "velmorra").read_bytes() == Path(menu).read_bytes(),
          "the relinked program is the build's program, byte for byte")
    # A user's own arguments reach the compiler driver (a map file is one that shows).
    r = relink(moved, "-Wl,-Map=" + str(work / "velmorra.map"))
    check(r.returncode == 0 and (work / "velmorra.map").is_file(),
          "arguments to relink.sh go to the link")


def fake_build(work, link_line, files=()):
    """A build folder at `work` whose link command is `link_line`, with `files` in it."""
    build = work
    (build / LINK_TXT).parent.mkdir(parents=True)
    (build / LINK_TXT).write_text(link_line + "\n")
    for f in files:
        (build / f).parent.mkdir(parents=True, exist_ok=True)
        (build / f).write_bytes(b"\x7fELF")
    return build


def bad_inputs(build, work):
    not_empty = work / "not-empty"
    not_empty.mkdir()
    (not_empty / "keep").write_text("mine")
    a_file = work / "a-file"
    a_file.write_text("mine")
    gone = fake_build(work / "gone", "/usr/bin/c++ -static CMakeFiles/x.o -o ../../velmorra")
    unknown = fake_build(work / "unknown", "/usr/bin/c++ -static --sysroot=/x CMakeFiles/x.o",
                         ["toolkit/x11/CMakeFiles/x.o"])
    cases = [
        # what, build folder, output, words the message must hold
        ("no build folder", work / "nowhere", work / "o1", "no build folder"),
        ("a build folder with no linked program", not_empty, work / "o2",
         "build the linux preset"),
        ("an output folder that is not empty", build, not_empty, "is not empty"),
        ("an output that is a file", build, a_file, "is not a folder"),
        ("a link input that is gone", gone, work / "o3", "is missing"),
        ("a word the script does not know", unknown, work / "o4", "does not know"),
    ]
    for what, b, out, words in cases:
        before = sorted(os.listdir(out.parent))
        kept = out.read_text() if out.is_file() else None
        r = make_kit(b, out)
        check(r.returncode == 2, "%s: exit status 2, not %d" % (what, r.returncode))
        check(words in r.stderr and r.stderr.startswith("make-relink-kit: "),
              "%s: the message says so (%r)" % (what, r.stderr))
        check(sorted(os.listdir(out.parent)) == before, "%s: nothing is left behind" % what)
        if kept is not None:
            check(out.read_text() == kept, "%s: the file is untouched" % what)
        if out == not_empty:
            check(sorted(os.listdir(out)) == ["keep"], "%s: the folder is untouched" % what)
    r = subprocess.run(["bash", str(SCRIPT)], capture_output=True, text=True)
    check(r.returncode == 2 and "usage" in r.stderr, "no arguments: the usage")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--menu", required=True)
    args = parser.parse_args()
    if not shutil.which("c++"):
        print("no C++ compiler driver")
        return 77
    with tempfile.TemporaryDirectory(prefix="velmorra-relink-") as tmp:
        work = Path(tmp)
        good_kit(Path(args.build), args.menu, work)
        bad = work / "bad"
        bad.mkdir()
        bad_inputs(Path(args.build), bad)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
