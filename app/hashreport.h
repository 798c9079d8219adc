// The plain-text report of all results that the Results menu copies or
// exports: 20 lines, each label and its value on separate lines, an empty
// line between pairs, CR LF after every line.
#pragma once

#include <QString>

struct HashReportFields {
    QString path;    // Edit1
    QString size;    // Edit7
    QString crc32;   // Edit2
    QString md5;     // Edit6
    QString sha1;    // Edit3
    QString sha256;  // Edit4
    QString sha512;  // Edit5
};

// The report text, field texts taken exactly as given.
QString buildHashReport(const HashReportFields& fields);

// Writes `report` to `fileName` as UTF-8 without a byte-order mark: the text
// split into lines at CR LF, CR or LF, every line followed by CR LF. The file
// is saved as writeFileAtomically saves: a failure leaves the old file (or
// none) untouched, a read-only file is refused, a link is followed. Throws
// std::runtime_error naming the file and the reason.
void exportHashReport(const QString& fileName, const QString& report);
