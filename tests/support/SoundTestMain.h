#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtTest>
#if __has_include(<QApplication>)
#include <QApplication>
#endif

#include <cstdio>
#include <cstdlib>

// QTEST_MAIN for the tests that play sound, ending without the toolkit's teardown as the program does:
// Qt 5.15's PulseAudio plug-in disconnects from the sound server at exit without holding its main loop's
// lock, and that race inside the plug-in has aborted test programs after every case had passed. Everything
// the tests check is done and reported by then; the output is flushed before the process ends.
#define SOUND_TEST_MAIN(TestObject) SOUND_TEST_MAIN_WITH(QApplication, TestObject)
#define SOUND_TEST_GUILESS_MAIN(TestObject) SOUND_TEST_MAIN_WITH(QCoreApplication, TestObject)
#define SOUND_TEST_MAIN_WITH(Application, TestObject)                                                        \
    int main(int argc, char* argv[])                                                                         \
    {                                                                                                        \
        Application app(argc, argv);                                                                         \
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);                                               \
        int result = 0;                                                                                      \
        {                                                                                                    \
            TestObject tc;                                                                                   \
            QTEST_SET_MAIN_SOURCE_PATH                                                                       \
            result = QTest::qExec(&tc, argc, argv);                                                          \
        }                                                                                                    \
        std::fflush(nullptr);                                                                                \
        std::_Exit(result);                                                                                  \
    }
