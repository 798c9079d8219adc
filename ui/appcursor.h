#pragma once

#include <QtCore/qnamespace.h>

// The application-wide cursor as one value, like the form library's
// Screen.Cursor: setting it replaces the previous one; Qt::ArrowCursor is the
// default cursor (no override). Must be called on the UI thread.
void setAppCursor(Qt::CursorShape shape);
Qt::CursorShape appCursor();

// The "application starting" cursor: an arrow with an hourglass.
constexpr Qt::CursorShape kAppStartCursor = Qt::BusyCursor;
