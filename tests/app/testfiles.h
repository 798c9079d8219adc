// Files for the window tests and an independent computation of their digests
// (Qt's hashes and a CRC-32 table of our own, not the engine under test).
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

inline QString writeTestFile(const QDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("can't write %s", qPrintable(path));
    }
    return path;
}

// A file of `size` bytes that takes no room on disk (all zeros).
inline QString writeSparseFile(const QDir& dir, const QString& name, qint64 size) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) {
        qFatal("can't make %s", qPrintable(path));
    }
    return path;
}

// Files whose names are taken byte for byte, so they need not be UTF-8 (QFile
// can't make such a name). Qt's folder listing skips those names, so a
// QTemporaryDir can't remove them: these go when the object does. Windows
// names are UTF-16, so there the bytes are read as UTF-8.
class RawNamedFiles {
public:
    explicit RawNamedFiles(QByteArray folder) : folder_(std::move(folder)) {}
    RawNamedFiles(const RawNamedFiles&) = delete;
    RawNamedFiles& operator=(const RawNamedFiles&) = delete;
    ~RawNamedFiles() {
        for (auto it = paths_.crbegin(); it != paths_.crend(); ++it) {
#ifdef _WIN32
            const QString path = QString::fromUtf8(*it);
            if (!QFile::remove(path)) {
                QDir().rmdir(path);
            }
#else
            if (::unlink(it->constData()) != 0) {
                ::rmdir(it->constData());
            }
#endif
        }
    }

    // `name` may hold "/": the folders on the way are made too.
    QByteArray write(const QByteArray& name, const QByteArray& bytes) {
        QByteArray path = folder_;
        const QList<QByteArray> parts = name.split('/');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            path += '/' + parts[i];
#ifdef _WIN32
            if (QDir().mkdir(QString::fromUtf8(path))) {
                paths_ << path;
            }
#else
            if (::mkdir(path.constData(), 0700) == 0) {
                paths_ << path;
            }
#endif
        }
        path += '/' + parts.constLast();
#ifdef _WIN32
        QFile file(QString::fromUtf8(path));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("can't write %s", path.constData());
        }
        paths_ << path;
        return path;
#else
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, bytes.constData(), bytes.size()) != bytes.size()) {
            qFatal("can't write %s", path.constData());
        }
        ::close(fd);
        paths_ << path;
        return path;
#endif
    }

private:
    QByteArray folder_;
    QList<QByteArray> paths_;
};

inline QString expectedCrc32(const QByteArray& bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    }
    return QStringLiteral("%1").arg(crc ^ 0xFFFFFFFFu, 8, 16, QLatin1Char('0')).toUpper();
}

inline QString expectedDigest(const QByteArray& bytes, QCryptographicHash::Algorithm algorithm) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex().toUpper());
}
