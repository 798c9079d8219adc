// How every dialog of the program is run modally.
#pragma once

class QDialog;

// Runs `dialog` modally and returns its result. A dialog with a parent blocks
// only its own window chain (the parent and the parent's owners), so that the
// update notice, a window of its own, can still be clicked, dragged and
// closed while a dialog is open; without a parent it blocks the application.
int execModal(QDialog& dialog);
