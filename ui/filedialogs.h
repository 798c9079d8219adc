// Open and save dialogs, with a seam so that tests pick the file.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// Runs `dialog` modally and returns the chosen file, or nothing when it was
// cancelled. While a test handler is set the dialog is not shown: the handler
// returns the choice (std::nullopt for cancel) and may inspect the dialog's
// set-up (filter, default suffix, options, selected file).
std::optional<QString> runFileDialog(QFileDialog& dialog);

// The same for a dialog that opens a file, with the choice as the dialog's
// URL: a platform dialog that hands over URLs (the desktop portal) keeps
// there the bytes of a name that is not valid UTF-8, which a path as text
// has lost. A test handler's path comes back as a file URL.
std::optional<QUrl> runOpenFileDialog(QFileDialog& dialog);

// The name pattern that matches every file in the system's own spelling:
// "*.*" on Windows, "*" elsewhere, where "*.*" would hide the files without
// an extension.
QString anyFilePattern();

using FileDialogHandler = std::function<std::optional<QString>(QFileDialog&)>;
void setFileDialogHandlerForTests(FileDialogHandler handler);
