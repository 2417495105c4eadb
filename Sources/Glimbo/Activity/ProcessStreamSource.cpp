// This platform has no `top` with a logging mode: the samples are written from the platform's
// process list instead, in the same text, so the rest of the stream works alike.
#include "Activity/ProcessStream.h"

std::unique_ptr<TopStream::Source> TopStream::platformSource() {
  return processList([] { return Platform::processes(); });
}
