#pragma once
// Paths as the file system's bytes and as text, both ways without losing a byte.
#include <QByteArray>
#include <QString>

namespace Platform {

// A path as the file system's bytes, shown as text without losing any byte: bytes that are not
// valid UTF-8 become lone surrogates (U+DC80 + byte), which encodePath turns back into the bytes.
QString decodePath(const QByteArray& bytes);
QByteArray encodePath(const QString& path);

}  // namespace Platform
