#!/usr/bin/env bash
# The Debian package: built with CPack, its content listed, its dependencies
# read, then extracted into a temporary root where its orven runs.
#   debian_package_test.sh BUILD_DIR
set -euo pipefail
build=$1
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/package" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$tmp"/package/orven_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/content"
for f in ./usr/bin/orven ./usr/bin/ORVEN_MD ./usr/lib/liborven_dll.so ./usr/include/orven/orven.h \
         ./usr/libexec/orven/tao_idl ./usr/libexec/orven/msdev \
         ./usr/libexec/orven/libORVEN_transformer_DLL.so ./usr/share/orven/nonportable.cps \
         ./usr/share/orven/codegeneration/WindowsACE51TAO11CPP/scripts.tpx \
         ./usr/share/orven/examples/robot_arm.oxa ./usr/share/orven/help/orvenmd.html \
         ./usr/share/applications/orven-designer.desktop \
         ./usr/share/icons/hicolor/scalable/apps/orven.svg \
         ./usr/share/icons/hicolor/128x128/apps/orven.png \
         ./usr/share/man/man1/orven.1.gz ./usr/share/man/man1/ORVEN_MD.1.gz; do
  grep -qx -- "$f" "$tmp/content" || fail "$f is not in the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for p in libomniorb4-dev omniidl omniorb-nameserver g++ make cmake pkg-config libqt6widgets6; do
  grep -qxF -- "$p" <<<"$names" || fail "the package does not depend on $p: $depends"
done

dpkg-deb -x "$deb" "$tmp/root"
mkdir -p "$tmp/home"
run() { env -i "HOME=$tmp/home" "PATH=/usr/bin:/bin" "$tmp/root/usr/bin/orven" "$@"; }
help=$(run --help) || fail "orven --help"
grep -q '^Usage: orven COMMAND' <<<"$help" || fail "orven --help printed no usage"
run show "$tmp/root/usr/share/orven/examples/camera.oxa" >"$tmp/show" || fail "orven show"
grep -q '^module: Camera$' "$tmp/show" || fail "orven show printed no module"
echo "package $(basename "$deb"): OK"
