// The widget sections need a QApplication; pendrel-bench makes one on the
// offscreen platform (unless another is chosen) for as long as it is held.
#pragma once

#include <QApplication>
#include <memory>

std::unique_ptr<QApplication> ensureBenchApplication();
