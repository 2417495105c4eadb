#pragma once
// The one reader of the kernel's and the system's small files (/proc, /sys, /etc): read thousands
// of times a minute, so with plain system calls into a reused string.
#include <QByteArray>
#include <cstddef>
#include <string>

namespace Platform {
// Reads the file at `path` (the file system's bytes) into `out`: opened without blocking and never
// inherited by a program started meanwhile, a regular file only (a final link is followed: /sys
// reaches its devices through links, os-release is often one), at most `limit` bytes (a
// pseudo-file reports no size, so a longer one is cut there). False, `out` empty, when it cannot
// be opened or read or is no regular file (a device, a pipe, a folder).
bool readSystemFile(const QByteArray& path, std::string& out, size_t limit = 1 << 20);
}  // namespace Platform
