// Work that hands its results over in parts: they reach the owner's thread in order, and nothing
// of a superseded request or of a gone owner reaches it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>

#include "Core/Background.h"
#include "Support.h"

namespace {
struct Owner : QObject {
  Background::Stream<int> stream{this};
  QList<int> got;
  bool offThread = false;  // a part arrived on another thread than the owner's
  int ends = 0;

  void start(std::function<void(const Background::Sink<int>&)> work) {
    stream.start(std::move(work), [this](int& part) {
      offThread = offThread || QThread::currentThread() != thread();
      got << part;
    }, [this] { ++ends; });
  }
};

void until(const std::atomic<bool>& gate) {
  while (!gate.load()) QThread::msleep(1);
}
}  // namespace

TEST(Background, AStreamHandsItsPartsOverInOrderOnTheOwnersThread) {
  Owner owner;
  QList<int> expected;
  for (int i = 0; i < 2000; ++i) expected << i;
  std::atomic<int> threads{0};
  owner.start([&](const Background::Sink<int>& sink) {
    // Parts put from several threads arrive in the order they were put: each thread takes its turn.
    std::atomic<int> turn{0};
    auto putter = [&](int parity) {
      for (int i = parity; i < 2000; i += 2) {
        while (turn.load() != i) QThread::yieldCurrentThread();
        sink.put(i);
        turn.store(i + 1);
      }
    };
    std::unique_ptr<QThread> other(QThread::create(putter, 1));
    other->start();
    putter(0);
    other->wait();
    ++threads;
  });
  ASSERT_TRUE(testsupport::waitFor([&] { return owner.ends == 1; }));
  EXPECT_EQ(threads.load(), 1);
  EXPECT_EQ(owner.got, expected) << "every part, in order, before the end";
  EXPECT_FALSE(owner.offThread);
  testsupport::wait(30);
  EXPECT_EQ(owner.ends, 1);
}

TEST(Background, ANewerRequestOrAGoneOwnerDropsEverythingLate) {
  struct Case {
    const char* what;
    bool ownerGoes;  // else a newer request comes
  };
  for (const Case& c : {Case{"a newer request", false}, Case{"the owner goes", true}}) {
    SCOPED_TRACE(c.what);
    auto owner = std::make_unique<Owner>();
    std::atomic<bool> putLate{false}, putOnTheWay{false}, goOn{false}, returned{false}, sawCancel{false};
    owner->start([&](const Background::Sink<int>& sink) {
      sink.put(1);
      until(putLate);
      sink.put(2);  // on its way to the owner's thread when the request is superseded
      putOnTheWay = true;
      until(goOn);
      sawCancel = sink.cancelled() && sink.cancelFlag()->load();
      sink.put(3);  // put after it was superseded
      returned = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return owner->got == QList<int>{1}; }));
    putLate = true;
    // The owner's thread turns no event loop meanwhile, so part 2 waits in its queue.
    until(putOnTheWay);
    if (c.ownerGoes) {
      owner.reset();
    } else {
      owner->start([](const Background::Sink<int>& sink) {
        sink.put(10);
        sink.put(11);
      });
    }
    goOn = true;
    ASSERT_TRUE(testsupport::waitFor([&] { return returned.load() && (!owner || owner->ends == 1); }));
    testsupport::wait(50);
    EXPECT_TRUE(sawCancel) << "the superseded work is told to stop";
    if (owner) {
      EXPECT_EQ(owner->got, (QList<int>{1, 10, 11})) << "only the newer request's parts follow the first";
      EXPECT_EQ(owner->ends, 1) << "the older request never ends on the owner's thread";
    }
  }
}
