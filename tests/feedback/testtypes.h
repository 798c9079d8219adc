// Types used as QtTest data columns.
#pragma once

#include <QMetaType>

#include "feedbackrequest.h"
#include "testwebserver.h"

Q_DECLARE_METATYPE(FeedbackChoice)
Q_DECLARE_METATYPE(TestAnswer)
