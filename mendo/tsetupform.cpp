/*
 * The port dialog offers exactly two entries, and load and port map between their indexes and the
 * names "COM1" and "COM2".
 */
#include "mendo/tsetupform.h"

#include "common/ui/dialogparts.h"
#include "common/ui/windowfit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSetupForm::TSetupForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Setup"));
    cbComPort = new QComboBox;
    // Index 0 is COM1 and index 1 is COM2, which load and port depend on.
    cbComPort->addItems({QStringLiteral("COM1"), QStringLiteral("COM2")});
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("Serial Port:")));
    row->addWidget(cbComPort);
    row->addStretch();
    QHBoxLayout* buttons = ui::okCancelRow(this, &btOk, &btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    layout->addLayout(buttons);
    // Larger on a small screen with large fonts.
    const QSize part =
        ui::largeFontScreen(ui::screenMetrics(this)) ? QSize(400, 220) : QSize(340, 170);
    setFixedSize(part);
    ui::fitWindow(this, part);
}

void TSetupForm::load(const QString& port) {
    // Any name other than "COM1" selects COM2.
    cbComPort->setCurrentIndex(port == QLatin1String("COM1") ? 0 : 1);
}

QString TSetupForm::port() const {
    // Index 0, and -1 with nothing selected, both give "COM1".
    return cbComPort->currentIndex() == 1 ? QStringLiteral("COM2") : QStringLiteral("COM1");
}
