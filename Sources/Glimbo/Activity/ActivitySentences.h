#pragma once
// The live card's sentences: why a process group weighs on the machine, in the screen's words,
// from what the model measured. Main thread only.
#include <QString>
#include <optional>

#include "Activity/ActivityModel.h"

namespace ActivitySentences {
// One sentence per group: its counted tabs, a background application's load, what a well-known
// system process does, its processor share or its memory.
QString of(const ActivityModel& model, const ProcessGroup& group);
// The sentence a tab's headline gives: the processor tab speaks of the processor, the memory tab
// of memory, the energy tab says what the sentence above says.
QString of(const ActivityModel& model, const ProcessGroup& group, ActivityModel::Sort tab);
// What a well-known system process does; none for any other name.
std::optional<QString> systemExplanation(const QString& name);
}  // namespace ActivitySentences
