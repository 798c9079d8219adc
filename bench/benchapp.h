// The widget sections need a QApplication; pendrel-bench makes one on the
// offscreen platform (unless another is chosen) for as long as it is held.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

class TAppForm;

std::unique_ptr<QApplication> ensureBenchApplication();

// The main window as a user meets it, with its settings in `settings` and no
// update check, shown and painted once.
std::unique_ptr<TAppForm> showBenchWindow(const QTemporaryDir& settings);
