#pragma once

#include <QApplication>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

// QTEST_MAIN for the window's tests, which play sound, ending without the toolkit's teardown: Qt 5.15's
// PulseAudio plug-in disconnects from the sound server at exit without holding its main loop's lock, and that
// race inside the plug-in has aborted test programs after every case had passed. Everything the tests check
// is done and reported by then; the output is flushed before the process ends.
#define SOUND_TEST_MAIN(TestObject)                                                                          \
    int main(int argc, char* argv[])                                                                         \
    {                                                                                                        \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        int result = 0;                                                                                      \
        {                                                                                                    \
            TestObject tc;                                                                                   \
            QTEST_SET_MAIN_SOURCE_PATH                                                                       \
            result = QTest::qExec(&tc, argc, argv);                                                          \
        }                                                                                                    \
        std::fflush(nullptr);                                                                                \
        std::_Exit(result);                                                                                  \
    }
