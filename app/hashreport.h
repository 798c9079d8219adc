// The plain-text report of all results that the Results menu copies or
// exports: the file's path and size, then each digest in the table's order
// under its report heading; each heading and its value on separate lines, an
// empty line between pairs, CR LF after every line.
#pragma once

#include <QString>
#include <array>

#include "engine/digest.h"

struct HashReportFields {
    QString path;  // Edit1
    QString size;  // Edit7
    // Each digest's field, at its digestIndex.
    std::array<QString, kDigestCount> digests;
};

// The report text, field texts taken exactly as given.
QString buildHashReport(const HashReportFields& fields);

// Writes `report` to `fileName` as UTF-8 without a byte-order mark: the text
// split into lines at CR LF, CR or LF, every line followed by CR LF. The file
// is saved as writeFileAtomically saves: a failure leaves the old file (or
// none) untouched, a read-only file is refused, a link is followed. Throws
// std::runtime_error naming the file and the reason.
void exportHashReport(const QString& fileName, const QString& report);
