#include <QApplication>

#include "ui/beep_os.h"

// The display's bell.
void systemBeep() {
    QApplication::beep();
}
