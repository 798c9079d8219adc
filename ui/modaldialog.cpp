/*
 * Chooses window modality before exec(), which would otherwise make the dialog application-modal.
 */
#include "ui/modaldialog.h"

#include <QDialog>

int execModal(QDialog& dialog) {
    if (dialog.parentWidget() != nullptr) {
        dialog.setWindowModality(Qt::WindowModal);
    }
    return dialog.exec();
}
