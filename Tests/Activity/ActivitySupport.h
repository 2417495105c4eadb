#pragma once
// Fakes shared by the activity tests.
#include <QByteArray>
#include <functional>

#include "Activity/TopStream.h"

// A process stream that starts and never sends a frame: the model runs without a live machine.
struct IdleSource : TopStream::Source {
  bool start(int, std::function<void(const QByteArray&)>) override { return true; }
  void stop() override {}
};
