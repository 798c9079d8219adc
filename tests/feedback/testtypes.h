// Types used as QtTest data columns.
#pragma once

#include <QMetaType>

#include "feedback/feedbackrequest.h"
#include "tests/fixtures/testwebserver.h"

Q_DECLARE_METATYPE(FeedbackChoice)
Q_DECLARE_METATYPE(TestAnswer)
