#pragma once

#include <QString>

// The engine's error object. Thrown inside a playback run and turned into the Error signal at its top;
// the code is one of the table the error overlay words, value an OS or library error number or a count.
struct EX
{
    EX(int code, int value = 0, const QString& text = QString()) : code(code), value(value), text(text) {}

    int code;
    int value;
    QString text;
};
