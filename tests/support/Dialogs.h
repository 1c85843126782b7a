#pragma once

#include <QList>
#include <QString>

class QPushButton;
class WDialog;

// The program's dialogs as a test finds them on screen.
namespace Dialogs {

QList<WDialog*> Open();
// Every label's text in the dialog, joined.
QString Text(WDialog* dialog);
QPushButton* Button(WDialog* dialog, const QString& text);
void CloseAll();

} // namespace Dialogs
