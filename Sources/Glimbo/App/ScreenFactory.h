#pragma once
// The screen each section shows in the main window, built afresh each time it is asked for.
#include <functional>

#include "Core/Sections.h"

class QWidget;

// A new screen for `section`; the caller owns it.
QWidget* makeScreen(Section section);

// The first-launch pages laid over the main window; `fini` is called once, when the user has
// gone through them. The caller owns the widget.
QWidget* makeFirstLaunch(std::function<void()> fini);

// A screen not built yet: its title over the sleeping mascot.
QWidget* makePlaceholderScreen(Section section);

// The settings window's content, opened on the tab `previous` (the content it replaces, rebuilt
// for another language) was on, or on its first tab.
QWidget* makeSettingsView(const QWidget* previous = nullptr);
