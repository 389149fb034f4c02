#pragma once
// Small builders the score editor's dialogs share.
#include <QStringList>

class QButtonGroup;
class QDialog;
class QGroupBox;
class QLayout;
class QWidget;

namespace tallo {

// A titled group of radio buttons laid out in columns, ids 0.. in list order.
QGroupBox* radioGroup(const QString& title, const QStringList& items, int columns,
                      QButtonGroup** group, QWidget* parent);
// "OK" (default, accepts) and "Cancel" (rejects) in a row.
QLayout* okCancelRow(QDialog* dialog);

} // namespace tallo
