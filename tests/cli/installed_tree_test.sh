#!/usr/bin/env bash
# The installed tree: "cmake --install" into a temporary prefix, then the
# installed orven generates and builds an example module from a directory
# outside the source tree, for a user with an empty home directory and only
# the system's programs on the search path.
#   installed_tree_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
prefix=$tmp/prefix
for f in bin/orven lib/liborven_dll.so include/orven/orven.h libexec/orven/tao_idl \
         libexec/orven/msdev libexec/orven/libORVEN_transformer_DLL.so share/orven/nonportable.cps \
         share/orven/examples/counter.oxa share/orven/help/orvenmd.html \
         share/applications/orven-designer.desktop share/man/man1/orven.1.gz; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
# The installed program takes the installed engine library.
# (ldd's whole output is read first: with pipefail, a "grep -q" that stops at
# the first match can end ldd with SIGPIPE and fail a correct tree.)
libraries=$(ldd "$prefix/bin/orven")
grep -qF "liborven_dll.so => $prefix/bin/../lib/liborven_dll.so" <<<"$libraries" ||
  fail "orven does not load the installed engine: $(grep orven_dll <<<"$libraries")"

mkdir -p "$tmp/home" "$tmp/project"
cd "$tmp/project"
user_env=(env -i "HOME=$tmp/home" "PATH=/usr/bin:/bin" "LANG=C.UTF-8")
"${user_env[@]}" "$prefix/bin/orven" generate "$prefix/share/orven/examples/clock.oxa" \
  -o out --build 2>log || { cat log >&2; fail "generate"; }
cat log
grep -q '^orven: \[1/1\] Clock: built out/OXA_Clock_project' log || fail "Clock was not built"
[ -x out/OXA_Clock_project ] || fail "no program"
[ -f "$tmp/home/.local/share/orven/nonportable.cps" ] || fail "no working directory in the home"
[ -z "$(ls -A "$tmp/home/.local/share/orven/externals")" ] || fail "externals left behind"
formats=$("${user_env[@]}" "$prefix/bin/orven" convert --formats) || fail "convert --formats"
grep -q FF200704 <<<"$formats" || fail "no transformer"
echo "installed tree: OK"
