// Open and save dialogs, with a seam so that tests pick the file.
#pragma once

#include <QFileDialog>
#include <QString>
#include <functional>
#include <optional>

// Runs `dialog` modally and returns the chosen file, or nothing when it was
// cancelled. While a test handler is set the dialog is not shown: the handler
// returns the choice (std::nullopt for cancel) and may inspect the dialog's
// set-up (filter, default suffix, options, selected file).
std::optional<QString> runFileDialog(QFileDialog& dialog);

using FileDialogHandler = std::function<std::optional<QString>(QFileDialog&)>;
void setFileDialogHandlerForTests(FileDialogHandler handler);
