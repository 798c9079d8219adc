/*
 * Wraps an UpdateStateStore that may be null or may throw, so that callers get a default or a
 * dropped write and no exception.
 */
#include "update/guardedstore.h"

#include <string>

#include "platform/updatestore.h"

QString GuardedStore::readString(const char* name) {
    if (store_ == nullptr) {
        return {};
    }
    try {
        std::string value;
        return store_->readString(name, value) ? QString::fromStdString(value) : QString();
    } catch (...) {
        return {};
    }
}

int GuardedStore::readInteger(const char* name, int fallback) {
    if (store_ == nullptr) {
        return fallback;
    }
    try {
        return store_->readInteger(name, fallback);
    } catch (...) {
        return fallback;
    }
}

void GuardedStore::writeString(const char* name, const QString& value) {
    if (store_ == nullptr) {
        return;
    }
    try {
        store_->writeString(name, value.toStdString());
    } catch (...) {
    }
}

void GuardedStore::writeInteger(const char* name, int value) {
    // Numbers go out as decimal text, 5 as "5", and so share the null check and the catch in
    // writeString.
    writeString(name, QString::number(value));
}
