#!/usr/bin/env bash
# Makes the relink kit of the static Linux program: every object file and archive the program
# is linked from except the C library's, and a script that links them again. The C library
# (glibc, LGPL 2.1) is linked into the program; whoever ships the program offers this kit, so
# that a user can link it against a C library of their own and run the result.
#
# Usage: tools/make-relink-kit.sh BUILD_DIR OUTPUT_DIR
#   BUILD_DIR   the linux preset's build folder (build/linux), built
#   OUTPUT_DIR  where the kit goes; must not exist yet, or be an empty folder
#
# In the kit: objects/ (the inputs, in link order), relink.sh, README and licences/.
set -euo pipefail

fail() {
    echo "make-relink-kit: $*" >&2
    exit 2
}

[[ $# -eq 2 ]] || fail "usage: make-relink-kit.sh BUILD_DIR OUTPUT_DIR"
build=$1
out=$2
[[ -d $build ]] || fail "no build folder at '$build'"
link_txt=$build/toolkit/x11/CMakeFiles/velmorra.dir/link.txt
[[ -f $link_txt ]] || fail "'$build' holds no linked Linux program: build the linux preset first"
if [[ -e $out ]]; then
    [[ -d $out ]] || fail "'$out' exists and is not a folder"
    [[ -z $(ls -A "$out") ]] || fail "'$out' is not empty"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
workdir=$(dirname "$link_txt")/../..  # the folder the link command runs in

# The kit is made beside its place and moved there whole, so a failure leaves nothing.
parent=$(dirname "$out")
mkdir -p "$parent"
staging=$(mktemp -d "$parent/.relink-kit-XXXXXX")
trap 'rm -rf "$staging"' EXIT
mkdir -p "$staging/objects" "$staging/licences"

read -r -a words <"$link_txt"
arguments=()  # the link command's words after the compiler, in their order, less -o
declare -A named=()
skip_next=0
for word in "${words[@]:1}"; do  # the first word is the compiler
    if ((skip_next)); then
        skip_next=0
        continue
    fi
    case $word in
    -o) skip_next=1 ;;
    *.o | *.a)
        path=$word
        [[ $path == /* ]] || path=$workdir/$path
        [[ -f $path ]] || fail "the link input '$word' is missing: build the linux preset again"
        if [[ -z ${named[$path]:-} ]]; then
            name=$(printf '%02d-%s' "${#named[@]}" "$(basename "$path")")
            cp "$path" "$staging/objects/$name"
            named[$path]=$name
        fi
        arguments+=("objects/${named[$path]}")
        ;;
    -l* | -static | -Wl,* | -O* | -DNDEBUG) arguments+=("$word") ;;
    *) fail "the link command has a word this script does not know: '$word'" ;;
    esac
done
((${#named[@]})) || fail "the link command names no inputs"

{
    echo '#!/bin/sh'
    echo '# Links the Linux program again from the objects beside this script. Arguments go to'
    echo '# the compiler driver ahead of the objects: -L/-B to a C library of your own, say.'
    echo 'set -e'
    echo 'cd "$(dirname "$0")"'
    printf 'exec "${CXX:-c++}" "$@"'
    printf ' %s' "${arguments[@]}"
    printf ' -o velmorra\n'
} >"$staging/relink.sh"
chmod 755 "$staging/relink.sh"

cat >"$staging/README" <<'EOF'
The Velmorra disc menu for Linux, as object files

The program `velmorra` on the disc is one static file: the GNU C Library (glibc) is linked
into it, under the GNU Lesser General Public License 2.1 (licences/glibc-LGPL-2.1.txt). These
are the program's other parts as they went into the link, so that you can link the program
again against a C library of your own:

    ./relink.sh                      # with the system's static C library (libc6-dev)
    ./relink.sh -L/my/glibc/lib -B/my/glibc/lib

It needs a C++ compiler driver (c++, or the one named by CXX) with its static C++ runtime.
The licences of every library in the objects are in licences/.
EOF
cp "$root"/resources/licences/*.txt "$staging/licences/"

mkdir -p "$out"
rmdir "$out"
mv "$staging" "$out"
trap - EXIT
echo "relink kit: $out (${#named[@]} inputs)"
