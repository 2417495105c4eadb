// This platform has no `top` with a logging mode: the samples are written from the platform's
// process list instead, in the same text, so the rest of the stream works alike.
#include "Activity/TopStream.h"

std::unique_ptr<TopStream::Source> TopStream::platformSource() {
  return processList([] {
    // The kernel's own threads are no one's work to quit or explain: never rows.
    QList<Platform::ProcessFacts> list = Platform::processes();
    list.removeIf([](const Platform::ProcessFacts& p) { return p.kernelThread; });
    return list;
  });
}
