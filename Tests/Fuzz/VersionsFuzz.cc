// Version texts from feeds, Homebrew and bundles: the ordering stays an ordering whatever they hold.
#include "Updates/Versions.h"
#include "FuzzSupport.hh"

// Compares three texts pairwise and checks that the order is reflexive, antisymmetric and
// transitive, as sorting needs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 3);
  const QString a = QString::fromUtf8(p[0]), b = QString::fromUtf8(p[1]), c = QString::fromUtf8(p[2]);
  using Versions::Order;
  if (Versions::compare(a, a) != Order::same) std::abort();
  const Order ab = Versions::compare(a, b), ba = Versions::compare(b, a);
  // Swapping the arguments must flip the sign, so equal has to be zero.
  if (int(ab) != -int(ba)) std::abort();
  const Order bc = Versions::compare(b, c), ac = Versions::compare(a, c);
  // Ties count too: a equal to b and b below c still forbids a above c.
  if (ab != Order::descending && bc != Order::descending && ac == Order::descending) std::abort();
  if (ab != Order::ascending && bc != Order::ascending && ac == Order::ascending) std::abort();
  return 0;
}
