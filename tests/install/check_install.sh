#!/usr/bin/env bash
# Installs the built project into temporary folders, as a packager (DESTDIR) and as a user with a
# prefix of their own, and checks the installed programs, desktop entry and icons; then builds the
# Debian package and checks its files, the examples, the MIME type and the AppStream file, its dependencies on Debian's Qt 6 packages and, where lintian
# is installed, that lintian finds nothing to report; last, that a configuration without tests
# holds no test or benchmark.
# Usage: check_install.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

programs=(kelvaro kelvaro-rcxsim kelvaro-brick)
[ -x "$build/cli/kelvaro-cli" ] && programs+=(kelvaro-cli)

# The examples, the type of program files and the AppStream description.
check_desktop_data() {  # ROOT
  local root=$1
  for example in "$source"/examples/*; do
    cmp -s "$example" "$root/share/kelvaro/examples/$(basename "$example")" || fail "the example $(basename "$example") is not installed"
  done
  local mime="$root/share/mime/packages/kelvaro.xml"
  [ -f "$mime" ] || fail "no MIME type in $root/share/mime/packages"
  if command -v update-mime-database >/dev/null; then
    local data="$work/xdg-$RANDOM"
    mkdir -p "$data/mime/packages" && cp "$mime" "$data/mime/packages/"
    XDG_DATA_DIRS="$data" update-mime-database "$data/mime" 2>&1 | grep . && fail "update-mime-database complains about $mime"
    for glob in '*.klx' '*.KLX'; do
      grep -qF "text/x-kelvaro-program:$glob" "$data/mime/globs2" || fail "the MIME database has no glob $glob"
    done
  fi
  local meta="$root/share/metainfo/org.example.kelvaro.metainfo.xml"
  [ -f "$meta" ] || fail "no AppStream file in $root/share/metainfo"
  if command -v appstreamcli >/dev/null; then
    # The machine may have no network: the screenshot's and home page's addresses are not fetched.
    appstreamcli validate --no-net --pedantic "$meta" >/dev/null || fail "appstreamcli refuses $meta"
  fi
  grep -q '<screenshot type="default">' "$meta" || fail "the AppStream file shows no screenshot"
  grep -q '<launchable type="desktop-id">kelvaro.desktop</launchable>' "$meta" || fail "the AppStream file names no desktop entry"
}

check_tree() {  # ROOT: an installed tree with bin/ and share/
  local root=$1
  for p in "${programs[@]}"; do
    [ -x "$root/bin/$p" ] || fail "$root/bin/$p is not installed"
  done
  local entry="$root/share/applications/kelvaro.desktop"
  [ -f "$entry" ] || fail "no desktop entry in $root/share/applications"
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
  grep -qx 'Exec=kelvaro %f' "$entry" || fail "the desktop entry does not start kelvaro with the file"
  grep -qx 'Icon=kelvaro' "$entry" || fail "the desktop entry names no kelvaro icon"
  grep -qx 'MimeType=text/x-kelvaro-program;' "$entry" || fail "the desktop entry names no program file type"
  check_desktop_data "$root"
  for size in 16 32 48 64 128 256; do
    local icon="$root/share/icons/hicolor/${size}x${size}/apps/kelvaro.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon is not a $size pixel PNG"
  done
  for p in kelvaro kelvaro-cli kelvaro-rcxsim kelvaro-brick; do
    local page="$root/share/man/man1/$p.1.gz"
    [ -f "$page" ] || fail "no man page $page"
    [ -z "$(man --warnings -l "$page" 2>&1 >/dev/null)" ] || fail "man warns about $page"
  done
  zcat "$root/share/man/man1/kelvaro-cli.1.gz" | grep -q '^\.SS \\&SetPower(outputs, source, power)$' ||
    fail "the man page of kelvaro-cli holds no RCX Code reference"
  zcat "$root/share/man/man1/kelvaro-cli.1.gz" | grep -q '^\.SS "Error 45"$' ||
    fail "the man page of kelvaro-cli holds no section of the check's errors"
  [ -f "$root/share/doc/kelvaro/copyright" ] || fail "no copyright file"
  zcat "$root/share/doc/kelvaro/changelog.gz" | head -n 1 | grep -q '^kelvaro (' || fail "no changelog"
  for p in "${programs[@]}"; do
    file "$root/bin/$p" | grep -q ', stripped' || fail "$root/bin/$p is not stripped"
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
dpkg-deb -f "$deb" Maintainer | grep -q '<.*@.*>' || fail "the package's maintainer has no address"
for path in ./usr/share/doc/kelvaro/copyright ./usr/share/doc/kelvaro/changelog.gz ./usr/share/man/man1/kelvaro-cli.1.gz \
  ./usr/share/mime/packages/kelvaro.xml ./usr/share/metainfo/org.example.kelvaro.metainfo.xml \
  ./usr/share/kelvaro/examples/touch_stop.klx; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
echo "package: $(basename "$deb"), Depends: $depends"

if command -v lintian >/dev/null; then
  # Errors and warnings fail; informational tags are shown only.
  report=$(lintian --fail-on error,warning "$deb") || fail "lintian: $report"
  echo "lintian: ${report:-nothing to report}"
  # The distribution's hardening: no hardening tag at any level.
  hardening=$(lintian -I --pedantic "$deb" | grep 'hardening' || true)
  [ -z "$hardening" ] || fail "lintian finds the programs unhardened: $hardening"
else
  echo "lintian is not installed: the package is not linted"
fi

# Without tests, the build holds only the programs and their data.
if [ -n "${2:-}" ]; then
  cmake -S "$2" -B "$work/no-tests" -G Ninja -DBUILD_TESTING=OFF >/dev/null
  targets=$(cmake --build "$work/no-tests" -- -t targets all | cut -d: -f1)
  if grep -E '(^|/)(test_|tst_|bench_)[a-z_]*$' <<<"$targets"; then fail "a build without tests still builds the above"; fi
  echo "BUILD_TESTING=OFF: no test or benchmark target"
fi
