#!/usr/bin/env bash
# Builds the journal reader's fuzz target with clang and runs it briefly.
# Usage: bash Tests/Fuzz/build.sh [build folder] [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(realpath -m "${1:-$root/build/fuzz}")"
seconds="${2:-20}"
mkdir -p "$out/corpus"
src="$root/Sources/Glimbo"
libexec="/usr/lib/qt6/libexec"
command -v qmake6 >/dev/null 2>&1 && libexec="$(qmake6 -query QT_HOST_LIBEXECS)"
moc="$libexec/moc"
"$moc" "$src/Core/Journal.h" -o "$out/moc_Journal.cpp"
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -DQT_NO_KEYWORDS \
  -I"$src" $(pkg-config --cflags Qt6Core Qt6Gui) \
  "$root/Tests/Fuzz/JournalFuzz.cc" "$out/moc_Journal.cpp" \
  "$src/Core/Journal.cpp" "$src/Core/Disk.cpp" "$src/Core/ScanActivity.cpp" \
  "$src/Platform/Files_linux.cpp" "$src/Platform/Folders_linux.cpp" \
  $(pkg-config --libs Qt6Core Qt6Gui) -o "$out/journal_fuzz"
printf '%s' '[{"id":"0F8E2A9B-1C3D-4E5F-A6B7-C8D9E0F1A2B3","date":"2025-03-14T09:26:53Z","kind":"file","title":"t","freed":12,"items":[{"original":"/a","inTrash":"/t/files/a","size":4,"trashID":9,"restoredAt":"2025-03-14T10:00:00+01:00"},{"original":"/b","size":8}],"restoredAt":"2025-03-14T09:00:00Z"}]' \
  > "$out/corpus/seed.json"
"$out/journal_fuzz" -max_total_time="$seconds" "$out/corpus"
