#pragma once

#include <QString>
#include <QStringList>

// The arguments (the program's own path not among them) joined, each after
// one blank, then stripped of leading and trailing blanks and control
// characters. Quotes are already gone, so an unquoted path with single
// blanks comes back whole.
QString joinCommandLineArguments(const QStringList& arguments);
