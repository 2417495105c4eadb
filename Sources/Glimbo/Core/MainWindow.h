#pragma once
class QWidget;

// Shows the main window (creating it when it was closed) and returns it.
QWidget* showMainWindow();
