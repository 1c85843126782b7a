#!/usr/bin/env bash
# Makes the Debian package from a build folder (BUILD_DIR, default build), checks it with the desktop's
# validators and lintian, installs it with apt-get, checks that the installed programs run, and removes it.
# KEEP=1 leaves it installed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
id=net.velmora.Velmora
cd "$build"
rm -f velmora_*.deb
cpack -G DEB >/dev/null
deb=$(ls "$build"/velmora_*.deb)
echo "Made $(basename "$deb")"

desktop-file-validate "$top/resources/desktop/$id.desktop"
appstreamcli validate --no-net --explain "resources/desktop/$id.metainfo.xml"
# Errors fail; warnings and notes are printed for the reader.
lintian --fail-on error --tag-display-limit 0 "$deb"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "$deb" >/dev/null
trap '[ -n "${KEEP:-}" ] || apt-get remove -y -q velmora >/dev/null' EXIT
for file in /usr/bin/velmora /usr/bin/velmora-add "/usr/share/applications/$id.desktop" \
    "/usr/share/metainfo/$id.metainfo.xml" "/usr/share/mime/packages/$id.xml" \
    "/usr/share/icons/hicolor/48x48/apps/$id.png" "/usr/share/icons/hicolor/scalable/apps/$id.svg"; do
    [ -e "$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
# The installed tool adds a course package into a library of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${KEEP:-}" ] || apt-get remove -y -q velmora >/dev/null' EXIT
XDG_DATA_HOME=$work/data /usr/bin/velmora-add "$top/tests/data/fuzz/package/two.velmora" "$work/library"
# The package's trigger has told the desktop's type database about course packages.
grep -q 'application/x-velmora:\*\.velmora' /usr/share/mime/globs2
echo "Installed and checked: velmora-add runs from /usr/bin; *.velmora files are application/x-velmora"
