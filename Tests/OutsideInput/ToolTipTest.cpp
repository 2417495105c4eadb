// Tooltips of outside names: a hover shows the name as it is and never reads what it names.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>
#include <cstdlib>
#include <functional>

#include "Core/Fmt.h"
#include "Kit/Kit.h"
#include "Files/CarteVue.h"

namespace {

// Keeps the process within what it uses now plus `extra` bytes, so a tooltip that reads
// /dev/zero ends this process instead of exhausting the machine.
void limitMemory(qint64 extra) {
  QFile status(QStringLiteral("/proc/self/status"));
  qint64 size = 0;
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("VmSize:")) size = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
  if (size <= 0) std::_Exit(3);
  const rlimit limit{rlim_t(size + extra), rlim_t(size + extra)};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(4);
}

// Hovers the widget, renders the tooltip that appears and exits 0 when it shows `expected` as
// plain text. Runs in a child process: before the escape, the hover never returned.
[[noreturn]] void hoverAndExit(const std::function<QWidget*()>& make, const QString& expected, const QString& png) {
  limitMemory(qint64(768) * 1024 * 1024);
  QWidget* w = make();
  w->resize(300, 60);
  w->show();
  QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(w, &hover);
  if (!QToolTip::isVisible()) std::_Exit(5);
  QTextDocument shown;
  shown.setHtml(QToolTip::text());
  if (shown.toPlainText() != expected) std::_Exit(6);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->inherits("QTipLabel") && top->isVisible()) {
      const QImage picture = top->grab().toImage();
      if (picture.isNull()) std::_Exit(7);
      if (!png.isEmpty()) picture.save(png);
      std::_Exit(0);
    }
  }
  std::_Exit(8);
}

TEST(PlainToolTip, HoverOnOutsideNamesUnderMemoryLimit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Names a user may receive in an archive or a clone: a device that never ends, a pipe, a file.
  const QString names[] = {
      QStringLiteral("<img src=\"&#47;dev&#47;zero\">"),
      QStringLiteral("<img src=\"/dev/zero\"> & <b>gras</b>"),
      QStringLiteral("a  b <i>c</i>"),
  };
  const QString renders = qEnvironmentVariable("GLIMBO_RENDERS");
  int n = 0;
  for (const QString& name : names) {
    ++n;
    const QString png = renders.isEmpty() ? QString() : renders + QStringLiteral("/tooltip-%1.png").arg(n);
    // The disk map's cell: its file's name, then its size.
    const QString path = QStringLiteral("/tmp/") + name;
    const QString cellText = QFileInfo(path).fileName() + QStringLiteral(", ") + Fmt::bytes(2'000'000);
    EXPECT_EXIT(hoverAndExit(
                    [&] {
                      return new BlocVue(CarteModel::Bloc{path, 2'000'000, false}, 0, 1, [] {});
                    },
                    cellText, png),
                ::testing::ExitedWithCode(0), "")
        << name.toStdString();
    // The kit's helper every list uses (cleaning rows, agents).
    EXPECT_EXIT(hoverAndExit(
                    [&] {
                      auto* line = new TextLine(name, QFont(), Qt::white, Qt::ElideMiddle);
                      Kit::setPlainToolTip(line, name);
                      return line;
                    },
                    name, QString()),
                ::testing::ExitedWithCode(0), "")
        << name.toStdString();
  }
}

}  // namespace
