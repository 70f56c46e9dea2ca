#!/usr/bin/env bash
# Installs the built project into temporary folders, as a packager (DESTDIR) and as a user with a
# prefix of their own, and checks the installed programs, desktop entry and icons; then builds the
# Debian package and checks its files and its dependencies on Debian's Qt 6 packages.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

programs=(kelvaro kelvaro-rcxsim kelvaro-brick)
[ -x "$build/cli/kelvaro-cli" ] && programs+=(kelvaro-cli)

check_tree() {  # ROOT: an installed tree with bin/ and share/
  local root=$1
  for p in "${programs[@]}"; do
    [ -x "$root/bin/$p" ] || fail "$root/bin/$p is not installed"
  done
  local entry="$root/share/applications/kelvaro.desktop"
  [ -f "$entry" ] || fail "no desktop entry in $root/share/applications"
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
  grep -qx 'Exec=kelvaro' "$entry" || fail "the desktop entry does not start kelvaro"
  grep -qx 'Icon=kelvaro' "$entry" || fail "the desktop entry names no kelvaro icon"
  for size in 16 32 48 64 128 256; do
    local icon="$root/share/icons/hicolor/${size}x${size}/apps/kelvaro.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon is not a $size pixel PNG"
  done
}

DESTDIR="$work/staged" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$work/staged/usr"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix"
echo "installed: ${programs[*]}, desktop entry, icons"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/kelvaro_*.deb)
contents=$(dpkg-deb -c "$deb")
for path in "${programs[@]/#/./usr/bin/}" ./usr/share/applications/kelvaro.desktop \
  ./usr/share/icons/hicolor/48x48/apps/kelvaro.png; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
depends=$(dpkg-deb -f "$deb" Depends)
for qt in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6serialport6 qt6-qpa-plugins libcanberra0; do
  grep -q "\b$qt\b" <<<"$depends" || fail "the package does not depend on $qt: $depends"
done
echo "package: $(basename "$deb"), Depends: $depends"
