// Runs one hash job over the file named by its argument and prints what the
// window would show: a line "<digest's index in the table> <text>" per result step, then
// "status <text>". The job tests start it as a separate process so that the
// crypto library reads the configuration they give it in the environment.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <memory>

#include "engine/hashjob.h"

namespace {

class PrintingView final : public HashJobView {
public:
    void hashJobStarted() override {}
    void hashJobResult(Digest digest, const QString& text) override {
        std::printf("%zu %s\n", digestIndex(digest), text.toUtf8().constData());
    }
    void hashJobFinished(const QString& statusText) override {
        std::printf("status %s\n", statusText.toUtf8().constData());
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: hashjob_runner FILE\n");
        return 2;
    }
    PrintingView view;
    auto* job = new TCalculate(&view, std::make_shared<HashSwitches>(), argv[1]);
    QObject::connect(job, &QObject::destroyed, &app, &QCoreApplication::quit);
    return app.exec();
}
