/*
 * Joins the failure notes of a check into one text and keeps a flag beside it.
 */
#include "update/checkerrors.h"

void CheckFailureRecord::AddCheckError(const QString& note) {
    if (note.trimmed().isEmpty()) {
        return;
    }
    failed_ = true;
    if (!notes_.isEmpty()) {
        notes_ += QStringLiteral("\r\r");
    }
    notes_ += note;
}

void CheckFailureRecord::ClearCheckErrors() {
    notes_.clear();
    failed_ = false;
}
