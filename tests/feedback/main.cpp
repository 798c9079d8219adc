// Runs one test class, named as the first argument, or all of them.
#include <QApplication>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/feedback/feedbackform_test.h"
#include "tests/feedback/feedbackrequest_test.h"
#include "tests/feedback/isvalidemail_test.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    std::vector<std::unique_ptr<QObject>> tests;
    tests.push_back(std::make_unique<IsValidEmailTest>());
    tests.push_back(std::make_unique<FeedbackRequestTest>());
    tests.push_back(std::make_unique<FeedbackFormTest>());

    // An argument that starts with '-' is a Qt Test option: it picks no class and goes on to
    // qExec.
    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    if (only) {
        // Drops the class name but keeps the program name in front: {prog, Name, -v2} becomes
        // {prog, -v2}.
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    int failures = 0;
    for (const auto& test : tests) {
        if (!only || std::strcmp(test->metaObject()->className(), only) == 0) {
            failures += QTest::qExec(test.get(), argc, argv);
        }
    }
    // Reduced to 0 or 1, because a large sum could be cut to 0 in an exit status.
    return failures == 0 ? 0 : 1;
}
