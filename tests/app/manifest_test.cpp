// The manifest that Windows reads from pendrel.exe's resources: the settings
// the program relies on at start; and the Qt it is linked with.
#include <windows.h>

#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>
#include <optional>
#include <utility>

namespace {

const QString kSettings2016 =
    QStringLiteral("http://schemas.microsoft.com/SMI/2016/WindowsSettings");

QByteArray manifestOf(const wchar_t* program) {
    const HMODULE module =
        LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        return {};
    }
    QByteArray bytes;
    if (const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        if (const HGLOBAL loaded = LoadResource(module, found)) {
            bytes = QByteArray(static_cast<const char*>(LockResource(loaded)),
                               static_cast<qsizetype>(SizeofResource(module, found)));
        }
    }
    FreeLibrary(module);
    return bytes;
}

// The text of the first element named `name` in `namespaceUri`, with the
// names of the elements around it ("assembly/application/..."), or nothing.
std::optional<std::pair<QString, QString>> element(const QByteArray& xml,
                                                   const QString& namespaceUri,
                                                   const QString& name) {
    QXmlStreamReader reader(xml);
    QStringList around;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.namespaceUri() == namespaceUri && reader.name() == name) {
                const QString where = around.join(QLatin1Char('/'));
                return std::pair(where, reader.readElementText());
            }
            around << reader.name().toString();
        } else if (reader.isEndElement()) {
            around.removeLast();
        }
    }
    return std::nullopt;
}

}  // namespace

class ManifestTest : public QObject {
    Q_OBJECT

private slots:
    // The static Qt that every Windows program of ours links, pendrel.exe as
    // this test: the 6.8 long-term-support release, as built, at run time.
    void linkedQt_isTheLtsRelease() {
        QCOMPARE(QString::fromLatin1(qVersion()), QStringLiteral("6.8.2"));
        QCOMPARE(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
    }

    // Paths past MAX_PATH for every call, where the system enables them.
    void longPathAware() {
        const QByteArray manifest = manifestOf(PENDREL_BINARY);
        QVERIFY2(!manifest.isEmpty(), "pendrel.exe has no manifest resource");
        const auto found = element(manifest, kSettings2016, QStringLiteral("longPathAware"));
        QVERIFY2(found.has_value(), manifest.constData());
        QCOMPARE(found->first, QStringLiteral("assembly/application/windowsSettings"));
        QCOMPARE(found->second, QStringLiteral("true"));
    }
};

QTEST_GUILESS_MAIN(ManifestTest)
#include "manifest_test.moc"
