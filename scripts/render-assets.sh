#!/usr/bin/env bash
# Renders the pictures the program loads (WebP) from their editable sources (SVG).
# Usage: scripts/render-assets.sh [name…]   (no name: every picture)
# Needs rsvg-convert (librsvg2-bin) and cwebp (webp).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

for tool in rsvg-convert cwebp; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

# Object pictures are drawn up to 170 points, the level picture larger: render at twice that.
render() {  # source.svg size
  local src="$1" size="$2"
  local name; name="$(basename "$src" .svg)"
  local out="${src%.svg}.webp"
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio --format png \
    --output "$tmp/$name.png" "$src"
  cwebp -quiet -q 92 -alpha_q 100 -m 6 -exact "$tmp/$name.png" -o "$out"
  echo "$out"
}


selected=("$@")
pick() {
  local name="$1"
  [ "${#selected[@]}" -eq 0 ] && return 0
  local s
  for s in "${selected[@]}"; do [ "$s" = "$name" ] && return 0; done
  return 1
}

for src in "$root"/assets/objets/*.svg; do
  pick "$(basename "$src" .svg)" && render "$src" 384
done
for src in "$root"/assets/niveau/*.svg; do
  pick "$(basename "$src" .svg)" && render "$src" 640
done
