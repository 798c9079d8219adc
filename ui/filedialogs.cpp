/*
 * Both calls ask the handler first and run the dialog modally only when none is set; a cancel or
 * an empty selection gives nothing.
 */
#include "ui/filedialogs.h"

#include "ui/modaldialog.h"

namespace {
FileDialogHandler& handler() {
    static FileDialogHandler h;
    return h;
}
}  // namespace

void setFileDialogHandlerForTests(FileDialogHandler h) {
    handler() = std::move(h);
}

std::optional<QString> runFileDialog(QFileDialog& dialog) {
    if (handler()) {
        std::optional<QString> chosen = handler()(dialog);
        if (chosen) {
            // The dialog is told of the choice too, so that its own selection agrees with the
            // returned path.
            dialog.selectFile(*chosen);
        }
        return chosen;
    }
    if (execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<QUrl> runOpenFileDialog(QFileDialog& dialog) {
    if (handler()) {
        // The handler is set, so this call returns from its handler branch and runs no dialog.
        const std::optional<QString> chosen = runFileDialog(dialog);
        return chosen ? std::optional<QUrl>(QUrl::fromLocalFile(*chosen)) : std::nullopt;
    }
    if (execModal(dialog) != QDialog::Accepted || dialog.selectedUrls().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedUrls().constFirst();
}
