#pragma once

// Shared by the platform and startup tests: the helper role that holds the
// single-instance guard in a child process, the settings file and the UseDpi
// values both levels are checked against.

#include "singleinstanceguard.h"

#include <QCoreApplication>
#include <QSettings>
#include <QtTest>

#include <cstdio>

namespace PlatformTest {

const char kHelperArg[] = "--helper";

// The "hold-lock" role: holds the guard in `directory` until standard input
// closes. Prints whether it got it.
inline int holdLock(int argc, char **argv, const char *directory)
{
    QCoreApplication app(argc, argv);
    SingleInstanceGuard guard(QString::fromLocal8Bit(directory));
    const bool held = guard.acquire() == SingleInstanceGuard::Result::Acquired;
    std::printf("%s\n", held ? "held" : "not-held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return held ? 0 : 2;
}

inline QString settingsFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions")).fileName();
}

// Columns and rows: whether UseDpi is stored, its value, what reading it
// gives and whether high-DPI scaling follows.
inline void addUseDpiRows()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("useDpi");
    QTest::addColumn<bool>("scaling");
    QTest::newRow("missing") << false << QString() << "1" << false;
    QTest::newRow("empty") << true << "" << "1" << false;
    QTest::newRow("1") << true << "1" << "1" << false;
    QTest::newRow("0") << true << "0" << "0" << true;
    QTest::newRow("2") << true << "2" << "2" << true;
}

} // namespace PlatformTest
