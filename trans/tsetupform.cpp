/*
 * Runs the Setup dialog over the operator's live settings. prepare copies the settings into the
 * four tabs, and btOkClick checks the entries and writes them back. The date and time formats are
 * edited as separate codes, so the sample labels can change without touching the settings until
 * OK. The serial page can probe the sign's baud rate through a port made by the factory given to
 * setProbePort. The probe's progress appears in a panel that shares its place with a note, and
 * closing the dialog stops a probe that is still running.
 */
#include "trans/tsetupform.h"

#include "common/platform/clock.h"
#include "common/settings/datetimeformat.h"
#include "common/ui/dialogparts.h"
#include "common/ui/prompter.h"
#include "trans/core/setupchecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace dtf = settings::datetimeformat;

namespace {

const QString kWarning = QStringLiteral("Warning....");

// Item indexes follow the list order, which prepare and btOkClick use when they pick and read the
// current item.
QComboBox* listBox(const QStringList& items) {
    auto* cb = new QComboBox;
    cb->addItems(items);
    return cb;
}

} // namespace

TSetupForm::TSetupForm(settings::TransSettings& current, platform::Clock& clock,
                       ui::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_current(current), m_clock(clock), m_prompter(prompter) {
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Setup"));

    pcSetup = new QTabWidget;
    tsComKind = buildCommKindPage();
    tsComPort = buildComPortPage();
    tsDirMode = buildDirModePage();
    tsDateFormat = buildDateFormatPage();
    pcSetup->addTab(tsComKind, QStringLiteral(" Communication "));
    pcSetup->addTab(tsComPort, QStringLiteral(" Setup Serial Port "));
    pcSetup->addTab(tsDirMode, QStringLiteral(" Setup Dir Mode "));
    // "&&" shows one ampersand.
    pcSetup->addTab(tsDateFormat, QStringLiteral(" Date && Time Format "));

    // OK goes through btOkClick, so OK closes the dialog only after the entries pass checkEntries.
    QHBoxLayout* buttons = ui::okCancelRow(this, &btOk, &btCancel, [this] { btOkClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcSetup);
    layout->addLayout(buttons);
    resize(580, 480);
    pcSetup->setCurrentWidget(tsComKind);
}

TSetupForm::~TSetupForm() = default;

QWidget* TSetupForm::buildCommKindPage() {
    auto* page = new QWidget;
    cbCommKind = listBox({QStringLiteral("RS232"), QStringLiteral("TCP/IP")});
    edTcpPort = new QLineEdit(QStringLiteral("3001"));
    edTcpPort->setMaximumWidth(90);
    seGroupLinks = new QSpinBox;
    seGroupLinks->setRange(1, settings::kMaxGroupLinks);
    seGroupLinks->setToolTip(QStringLiteral("How many signs a group command reaches at once"));
    sgSignTable = new QTableWidget(settings::kSignTableRows, 5);
    sgSignTable->setHorizontalHeaderLabels({QString(), QStringLiteral("Name"),
                                            QStringLiteral("IP Address"), QStringLiteral("ID"),
                                            QStringLiteral("Groups")});
    sgSignTable->verticalHeader()->hide();
    sgSignTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    sgSignTable->setColumnWidth(0, 36);
    sgSignTable->setColumnWidth(3, 50);
    sgSignTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    sgSignTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    sgSignTable->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    for (int r = 0; r < settings::kSignTableRows; ++r) {
        // Column 0 holds the row number, enabled but neither editable nor selectable, so only
        // columns 1 to 4 carry data.
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        number->setFlags(Qt::ItemIsEnabled);
        number->setTextAlignment(Qt::AlignCenter);
        number->setBackground(palette().button());
        sgSignTable->setItem(r, 0, number);
        for (int c = 1; c < 5; ++c)
            sgSignTable->setItem(r, c, new QTableWidgetItem(c == 3 ? QStringLiteral("1") : ""));
    }

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Kind: ")), 0, 0);
    top->addWidget(cbCommKind, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("TCP/IP Port:")), 1, 0);
    top->addWidget(edTcpPort, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Group Links:")), 2, 0);
    top->addWidget(seGroupLinks, 2, 1);
    top->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Sign Communication Table:")));
    layout->addWidget(sgSignTable, 1);
    return page;
}

QWidget* TSetupForm::buildComPortPage() {
    auto* page = new QWidget;
    cbComPort = listBox({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                         QStringLiteral("COM4"), QStringLiteral("COM5")});
    cbBaudRate = listBox({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("28800"),
                          QStringLiteral("38400"), QStringLiteral("57600")});
    sbGetBaud = new QToolButton;
    sbGetBaud->setText(QStringLiteral("Get Baud Rate"));
    sbGetBaud->setToolTip(QStringLiteral("Get Sign's Baud Rate"));
    connect(sbGetBaud, &QToolButton::clicked, this, &TSetupForm::sbGetBaudClick);

    // gbWork stacks two pages: index 0 is the RS-485 note and index 1 holds the probe's messages
    // and gauge. setNote picks between them by caption.
    gbWork = new QGroupBox;
    auto* stack = new QStackedLayout(gbWork);
    auto* note = new QWidget;
    auto* noteLayout = new QVBoxLayout(note);
    noteLayout->addWidget(new QLabel(QStringLiteral("The maximum Baud Rate for using")));
    noteLayout->addWidget(new QLabel(QStringLiteral("the RS-485 is 19200bps")));
    noteLayout->addStretch();
    plGetBaud = new QWidget;
    auto* progress = new QVBoxLayout(plGetBaud);
    lbMsg1 = new QLabel;
    lbMsg2 = new QLabel;
    Gauge = new QProgressBar;
    Gauge->setRange(0, 100);
    progress->addWidget(lbMsg1);
    progress->addWidget(lbMsg2);
    progress->addWidget(Gauge);
    stack->addWidget(note);
    stack->addWidget(plGetBaud);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Serial Port:")), 0, 0);
    form->addWidget(cbComPort, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Baud Rate:")), 1, 0);
    form->addWidget(cbBaudRate, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Push button for BAUD RATE acquisition:")), 2, 0);
    form->addWidget(sbGetBaud, 2, 1);
    form->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(gbWork);
    layout->addStretch();
    setNote(QStringLiteral(" Note "));
    return page;
}

QWidget* TSetupForm::buildDirModePage() {
    auto* page = new QWidget;
    cbDirMode = listBox({QStringLiteral("Normal"), QStringLiteral("Debug")});
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Mode:")));
    row->addWidget(cbDirMode);
    row->addStretch();
    cbVerifyAfterSend = new QCheckBox(QStringLiteral("Verify after send"));
    cbVerifyAfterSend->setToolTip(
        QStringLiteral("Fetch every file back from the sign after it was sent and compare it"));
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(cbVerifyAfterSend);
    layout->addStretch();
    return page;
}

QWidget* TSetupForm::buildDateFormatPage() {
    auto* page = new QWidget;
    stDateSample = new QLabel;
    stTimeSample = new QLabel;
    for (QLabel* l : {stDateSample, stTimeSample}) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(160);
        l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    cbDateStyle = listBox(dtf::dateStyles());
    cbTimeStyle = listBox(dtf::timeStyles());
    cbHourSystem = listBox({QStringLiteral("12hr"), QStringLiteral("24hr")});
    cbTextSize = listBox({QStringLiteral("AM/PM"), QStringLiteral("am/pm")});

    auto* dateGroup = new QGroupBox(QStringLiteral(" Date Format "));
    auto* dateForm = new QFormLayout(dateGroup);
    dateForm->addRow(QStringLiteral("Sample:"), stDateSample);
    dateForm->addRow(QStringLiteral("Style:"), cbDateStyle);
    auto* timeGroup = new QGroupBox(QStringLiteral(" Time Format "));
    auto* timeForm = new QFormLayout(timeGroup);
    timeForm->addRow(QStringLiteral("Sample:"), stTimeSample);
    timeForm->addRow(QStringLiteral("Style:"), cbTimeStyle);
    timeForm->addRow(QStringLiteral("Hour System:"), cbHourSystem);
    timeForm->addRow(QStringLiteral("Text Size:"), cbTextSize);
    for (QComboBox* cb : {cbDateStyle, cbTimeStyle, cbHourSystem, cbTextSize})
        connect(cb, &QComboBox::currentIndexChanged, this, &TSetupForm::cbDateStyleChange);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(dateGroup);
    layout->addWidget(timeGroup);
    layout->addStretch();
    return page;
}

void TSetupForm::loadSignTable(const settings::SignTable& table) {
    for (int r = 0; r < settings::kSignTableRows; ++r) {
        sgSignTable->item(r, 1)->setText(table[r].name);
        sgSignTable->item(r, 2)->setText(table[r].ip);
        sgSignTable->item(r, 3)->setText(table[r].id);
        sgSignTable->item(r, 4)->setText(table[r].groups);
    }
}

// Text is taken as typed; checkEntries is where the ID cells are checked and turned into plain
// numbers.
settings::SignTable TSetupForm::signTable() const {
    settings::SignTable table;
    for (int r = 0; r < settings::kSignTableRows; ++r) {
        table[r].name = sgSignTable->item(r, 1)->text();
        table[r].ip = sgSignTable->item(r, 2)->text();
        table[r].id = sgSignTable->item(r, 3)->text();
        table[r].groups = sgSignTable->item(r, 4)->text();
    }
    return table;
}

// Resets every control from the current settings and clears the probe and OK state left from an
// earlier showing.
void TSetupForm::prepare() {
    // COM1 is left out of this list. COM1 and any unknown port map to index 0, and the others sit
    // one place further on, so "COM3" (position 1 here) selects index 2.
    const QStringList ports = {QStringLiteral("COM2"), QStringLiteral("COM3"),
                               QStringLiteral("COM4"), QStringLiteral("COM5")};
    const qsizetype port = ports.indexOf(m_current.comPort);
    cbComPort->setCurrentIndex(port < 0 ? 0 : int(port) + 1);
    cbDirMode->setCurrentIndex(m_current.dirMode);
    cbVerifyAfterSend->setChecked(m_verifyAfterSend);
    // findText gives -1 for a rate not in the list, which leaves no rate selected; btOkClick then
    // keeps the stored rate.
    cbBaudRate->setCurrentIndex(cbBaudRate->findText(QString::number(m_current.baudRate)));
    setNote(QStringLiteral(" Note "));
    // A probe still running from an earlier showing is stopped before the flags are cleared.
    if (m_probe && m_probe->started() && !m_probe->finished())
        m_probe->stop();
    m_acqStarted = m_acqFinished = false;
    m_okApplied = false;
    // The codes are edited in these copies; m_current changes only in btOkClick.
    m_dateCode = m_current.dateFormat;
    m_timeCode = m_current.timeFormat;
    showFormatCodes();
    cbCommKind->setCurrentIndex(m_current.commKind);
    edTcpPort->setText(QString::number(m_current.tcpPort));
    seGroupLinks->setValue(m_current.groupLinks);
}

// The caption picks the page: exactly " Note " shows the note and any other caption shows the
// probe panel. The title is red in both cases.
void TSetupForm::setNote(const QString& caption) {
    gbWork->setTitle(caption);
    gbWork->setStyleSheet(QStringLiteral("QGroupBox { color: red; }"));
    auto* stack = static_cast<QStackedLayout*>(gbWork->layout());
    stack->setCurrentIndex(caption == QLatin1String(" Note ") ? 0 : 1);
}

void TSetupForm::showFormatCodes() {
    // m_loadingCodes keeps cbDateStyleChange from rebuilding the codes out of boxes that are only
    // partly set while they are filled here.
    m_loadingCodes = true;
    // A code with no matching style (index -1) shows the first style, but m_dateCode itself stays
    // as it is until a box changes.
    cbDateStyle->setCurrentIndex(std::max(0, dtf::dateStyleIndex(m_dateCode)));
    cbTimeStyle->setCurrentIndex(std::max(0, dtf::timeStyleIndex(m_timeCode)));
    const dtf::TimeOptions opt = dtf::timeOptions(m_timeCode);
    cbHourSystem->setCurrentIndex(opt.hour12 ? 0 : 1);
    cbTextSize->setCurrentIndex(opt.upperMarker ? 0 : 1);
    m_loadingCodes = false;
    drawSamples();
}

// A change in any of the four boxes rebuilds both codes from all four, so changing only the hour
// system also rewrites the date code from the date style box.
void TSetupForm::cbDateStyleChange() {
    if (m_loadingCodes)
        return;
    m_dateCode = dtf::buildDateCode(cbDateStyle->currentIndex());
    m_timeCode = dtf::buildTimeCode(
        cbTimeStyle->currentIndex(),
        dtf::TimeOptions{cbHourSystem->currentIndex() == 0, cbTextSize->currentIndex() == 0});
    drawSamples();
}

void TSetupForm::drawSamples() {
    // The samples use the clock passed to the constructor.
    const QDateTime now = m_clock.localDateTime();
    stDateSample->setText(dtf::dateSample(m_dateCode, now.date()));
    stTimeSample->setText(dtf::timeSample(m_timeCode, now.time()));
}

// Stops at the first bad entry: it shows the tab, focuses the field or cell and warns, then
// returns false. When every entry passes, it rewrites the ID cells as plain numbers.
bool TSetupForm::checkEntries() {
    if (!trans::parseTcpPort(edTcpPort->text())) {
        pcSetup->setCurrentWidget(tsComKind);
        edTcpPort->setFocus();
        m_prompter.warning(this, kWarning, trans::badTcpPortMessage(edTcpPort->text()));
        return false;
    }
    for (int r = 0; r < settings::kSignTableRows; ++r) {
        const QString id = sgSignTable->item(r, 3)->text();
        // A row counts as used when its name or IP address has non-blank text.
        const bool used = !sgSignTable->item(r, 1)->text().trimmed().isEmpty() ||
                          !sgSignTable->item(r, 2)->text().trimmed().isEmpty();
        if (!used && id.trimmed().isEmpty())
            continue; // an unused row may stay blank
        // A used row, or an unused row with any ID text, must pass parseSignIdCell.
        if (!trans::parseSignIdCell(id)) {
            pcSetup->setCurrentWidget(tsComKind);
            sgSignTable->setCurrentCell(r, 3);
            m_prompter.warning(this, kWarning, trans::badSignIdMessage(r + 1, id));
            return false;
        }
    }
    // Accepted cells are stored as plain numbers (" 7 " becomes "7").
    for (int r = 0; r < settings::kSignTableRows; ++r) {
        QTableWidgetItem* cell = sgSignTable->item(r, 3);
        // Cells that parseSignIdCell rejects are left unchanged.
        if (const auto id = trans::parseSignIdCell(cell->text()))
            cell->setText(QString::number(*id));
    }
    return true;
}

// Nothing is written until checkEntries passes. Then the fields are copied into the live settings
// and the dialog is accepted.
void TSetupForm::btOkClick() {
    if (!checkEntries())
        return;
    m_current.comPort = cbComPort->currentText();
    m_current.dirMode = cbDirMode->currentIndex();
    m_verifyAfterSend = cbVerifyAfterSend->isChecked();
    // With no rate selected (a stored rate outside the list) the current rate stays.
    if (cbBaudRate->currentIndex() >= 0)
        m_current.baudRate = cbBaudRate->currentText().toInt();
    m_current.commKind = cbCommKind->currentIndex();
    // checkEntries has just accepted this text, so the parse yields a value here.
    m_current.tcpPort = *trans::parseTcpPort(edTcpPort->text());
    m_current.groupLinks = seGroupLinks->value();
    // Changed formats are applied only when the sign ID is non-zero. With ID 0 the operator is
    // warned and the old formats stay, but the other settings are still written and the dialog is
    // still accepted.
    if (m_dateCode != m_current.dateFormat || m_timeCode != m_current.timeFormat) {
        if (m_current.signId == 0) {
            m_prompter.warning(this, kWarning,
                               QStringLiteral("Sign ID can't equal 0,Please change it"));
        } else {
            m_current.dateFormat = m_dateCode;
            m_current.timeFormat = m_timeCode;
            // When it is set, m_sendFormats runs only after a real change and only after both
            // codes are stored.
            if (m_sendFormats)
                m_sendFormats();
        }
    }
    // m_okApplied records that OK wrote the settings; prepare clears it.
    m_okApplied = true;
    accept();
}

void TSetupForm::setProbePort(MakePort make, SetPortRate setRate) {
    m_makePort = std::move(make);
    m_setPortRate = std::move(setRate);
}

void TSetupForm::sbGetBaudClick() {
    // The button does nothing without a port factory, and a second click while a probe is running
    // is ignored.
    if (!m_makePort || (m_probe && m_probe->started() && !m_probe->finished()))
        return;
    if (!m_prompter.askYesNo(this, kWarning,
                             QStringLiteral("Please make sure your LED sign is powered on with a "
                                            "message file running. Are you ready to continue?")))
        return;
    // The sign ID is checked only after the operator confirms, and an ID of 0 keeps the probe from
    // starting.
    if (m_current.signId == 0) {
        m_prompter.warning(this, kWarning,
                           QStringLiteral("Sign ID can't equal 0,Please change it"));
        return;
    }
    // The old probe is destroyed before its port is replaced below, since each probe is built on
    // that port object.
    m_probe.reset();
    // The port is made at the first rate in signlink::kBaudRates. The callback lets the probe
    // change the port's speed through m_setPortRate and does nothing when that is unset.
    m_probePort = m_makePort(m_current.comPort, signlink::kBaudRates[0]);
    signlink::Transport* port = m_probePort.get();
    m_probe = std::make_unique<signlink::BaudProbe>(
        m_clock, *port,
        [this, port](std::int32_t rate) {
            if (m_setPortRate)
                m_setPortRate(*port, rate);
        },
        *this);
    // Switches gbWork to the progress page and clears the previous run's messages and gauge.
    setNote(QStringLiteral(" Get Baud Rate "));
    lbMsg1->clear();
    lbMsg2->clear();
    Gauge->setValue(0);
    m_acqStarted = true;
    m_acqFinished = false;
    m_probe->start(m_current.signId);
}

void TSetupForm::setMessages(const QString& line1, const QString& line2) {
    lbMsg1->setText(line1);
    lbMsg2->setText(line2);
}

void TSetupForm::setGauge(int percent) {
    // Out-of-range values are clamped, so 130 shows as 100 and -5 as 0.
    Gauge->setValue(std::clamp(percent, 0, 100));
}

void TSetupForm::probeFinished(std::int32_t rate) {
    // A rate of zero or less leaves the selection as it was. A positive rate is selected only when
    // it matches a listed rate, since the box is not editable.
    m_acqFinished = true;
    Gauge->setValue(100);
    if (rate > 0)
        cbBaudRate->setCurrentText(QString::number(rate));
}

// accept and reject both end here, so OK, Cancel or closing the window first stops a probe that is
// still running.
void TSetupForm::done(int r) {
    if (m_probe && m_probe->started() && !m_probe->finished())
        m_probe->stop();
    QDialog::done(r);
}
