#!/bin/sh
# Renders the bitmap resources from their SVG sources with ImageMagick (Debian's imagemagick):
#   resources/skin/icon.png, logo.png   application icon and logo, 256 x 256, from resources/skin/*.svg
#   resources/desktop/icon-48.png   the icon installed for the desktop's menus, 48 x 48
#   resources/img/arw_up.png, arw_down.png (+ @2x)   the time editor's spin arrows, 10 x 6, white
# The icon and logo are bitmaps so that they load under their suffix-less resource names without the SVG plugin.
# Fills are solid colours because ImageMagick's own SVG renderer ignores stroke and fill opacity.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
png() { convert -background none -density "$1" "$2" -depth 8 -strip -define png:exclude-chunks=date,time "PNG32:$3"; }

for name in icon logo; do
    png 384 "$root/resources/skin/$name.svg" "$root/resources/skin/$name.png"
done
convert "$root/resources/skin/icon.png" -resize 48x48 -depth 8 -strip -define png:exclude-chunks=date,time \
    "PNG32:$root/resources/desktop/icon-48.png"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
arrow() {
    cat >"$tmp/$1.svg" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="10" height="6" viewBox="0 0 10 6">
<path fill="#FFFFFF" stroke="#FFFFFF" stroke-width="0.6" stroke-linejoin="round" d="$2"/>
</svg>
EOF
    png 96 "$tmp/$1.svg" "$root/resources/img/$1.png"
    png 192 "$tmp/$1.svg" "$root/resources/img/$1@2x.png"
}
arrow arw_up "M1 5.3 L5 1 L9 5.3 Z"
arrow arw_down "M1 0.7 L5 5 L9 0.7 Z"
