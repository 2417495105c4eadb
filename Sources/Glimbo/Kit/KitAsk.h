#pragma once
// A yes-or-no question in the kit's sheet, for callers that wait for its answer.
#include <QAbstractButton>  // the sheet keeps its default button
#include <QString>
#include <functional>

#include "Kit/Sheet.h"

namespace Kit {
// A confirmation whose `no` is the outline button on the left and `yes` the filled one on the
// right (`yesRole` main or destructive). `answer` runs exactly once: true for `yes`; false for
// `no`, for Escape, and when the sheet goes with its screen unanswered.
Sheet* ask(QWidget* host, const QString& title, const QString& text, const QString& no, const QString& yes,
           SheetButton::Role yesRole, bool warning, std::function<void(bool)> answer);
}  // namespace Kit
