/*
 * Builds the editor's modal dialogs and one modeless notice from Qt widgets. Each dialog fills its
 * widgets from the values passed in. The page-name and setup dialogs override accept() to validate
 * before closing, and the caller reads results back through getters such as pageName(),
 * function(), info() and table(). The setup dialog keeps a copy of the settings and writes into it
 * only when every field checks out. The sending dialog only displays progress that its owner
 * pushes in through setProgress.
 */
#include "linex/dialogs.h"

#include "common/signtext/codepage.h"
#include "common/ui/prompter.h"
#include "linex/core/sender.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Both buttons get explicit texts and are wired to the dialog's accept and reject slots, so an
// overridden accept() runs its checks on OK.
QDialogButtonBox* okCancel(QDialog* d) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

// The row index is the function number, 0..9, as TfrmMode stores it.
const char* const kFunctions[] = {"00: Blinking",      "01: Travel Left In", "02: Travel Right In",
                                  "03: Scroll Up On",  "04: Scroll Down ON", "05: Wipe Left On",
                                  "06: Wipe Right On", "07: Peel Left On",   "08: Peel Right On",
                                  "09: Sparkle On"};
// Speed s sits at index s - 1.
const char* const kSpeeds[] = {"1: Slowest", "2: Slow", "3: Middle", "4: High", "5: Highest"};

// Page names go into the page file in Windows-1252: a character it cannot hold is refused as
// it is typed, as the line editor refuses one.
class PageNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Returning Invalid, never Intermediate, makes the line edit refuse any edit that would add a
    // character Windows-1252 cannot hold.
    State validate(QString& input, int&) const override {
        return signtext::unmappable(signtext::CodePage::Windows1252, input).isEmpty() ? Acceptable
                                                                                      : Invalid;
    }
};

} // namespace

// ---------------------------------------------------------------- page name

TPageNameForm::TPageNameForm(QWidget* parent, const QString& caption, const QString& label,
                             const QString& name)
    : QDialog(parent) {
    setWindowTitle(caption);
    setModal(true);
    edtPageName = new QLineEdit(name, this);
    edtPageName->setObjectName(QStringLiteral("edtPageName"));
    edtPageName->setValidator(new PageNameValidator(edtPageName));
    auto* form = new QFormLayout;
    form->addRow(label, edtPageName);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(okCancel(this));
    edtPageName->setFocus();
    // Selecting the given name lets typing replace it at once.
    edtPageName->selectAll();
}

QString TPageNameForm::pageName() const {
    return edtPageName->text();
}

void TPageNameForm::accept() {
    // An empty name keeps the dialog open, with focus back in the field.
    if (edtPageName->text().isEmpty()) {
        edtPageName->setFocus();
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- function and speed

TfrmMode::TfrmMode(QWidget* parent, int function, int speed) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Function & Speed"));
    setModal(true);
    lstFunc = new QListWidget(this);
    lstFunc->setObjectName(QStringLiteral("lstFunc"));
    for (const char* f : kFunctions)
        lstFunc->addItem(QString::fromLatin1(f));
    // A function outside 0..9 is clamped, so 12 selects "09: Sparkle On".
    lstFunc->setCurrentRow(std::clamp(function, 0, 9));
    cboSpeed = new QComboBox(this);
    cboSpeed->setObjectName(QStringLiteral("cboSpeed"));
    for (const char* s : kSpeeds)
        cboSpeed->addItem(QString::fromLatin1(s));
    // Speed 7 clamps to 5 and selects index 4; speed 0 clamps to 1, index 0.
    cboSpeed->setCurrentIndex(std::clamp(speed, 1, 5) - 1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(lstFunc);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Speed"), this));
    h->addWidget(cboSpeed, 1);
    v->addLayout(h);
    v->addWidget(okCancel(this));
    lstFunc->setFocus();
}

int TfrmMode::function() const {
    // currentRow() is -1 when nothing is selected; that reads as function 0.
    return std::max(lstFunc->currentRow(), 0);
}

int TfrmMode::speed() const {
    // Index 0..4 maps back to speed 1..5.
    return cboSpeed->currentIndex() + 1;
}

// ---------------------------------------------------------------- setup

TfrmParam::TfrmParam(QWidget* parent, ui::Prompter& prompter, const settings::Tsysinfo& info,
                     const settings::LinexSignTable& table)
    : QDialog(parent), m_prompter(prompter), m_info(info) {
    // m_info starts as a copy of info, so fields the dialog does not show pass through info()
    // unchanged.
    setWindowTitle(QStringLiteral("System Parameters Setup"));
    setModal(true);
    pages = new QTabWidget(this);

    auto* system = new QWidget;
    edtSysTitle = new QLineEdit(system);
    auto* sf = new QFormLayout(system);
    sf->addRow(QStringLiteral("Title:"), edtSysTitle);
    pages->addTab(system, QStringLiteral("System"));

    auto* screen = new QWidget;
    edtLines = new QLineEdit(QString::number(info.frames), screen);
    edtWidth = new QLineEdit(QString::number(info.width), screen);
    edtHeight = new QLineEdit(QString::number(info.height), screen);
    auto* scf = new QFormLayout(screen);
    scf->addRow(QStringLiteral("Frames"), edtLines);
    scf->addRow(QStringLiteral("Width"), edtWidth);
    scf->addRow(QStringLiteral("Height"), edtHeight);
    pages->addTab(screen, QStringLiteral("Screen"));
    // textEdited fires only for user edits, so filling the fields above does not mark the screen
    // as changed.
    for (QLineEdit* e : {edtLines, edtWidth, edtHeight})
        connect(e, &QLineEdit::textEdited, this, [this] { m_screenChanged = true; });

    auto* comm = new QWidget;
    cboIsTCP = new QComboBox(comm);
    cboIsTCP->addItems({QStringLiteral("RS 232"), QStringLiteral("TCP / IP")});
    cboIsTCP->setCurrentIndex(info.tcp ? 1 : 0);
    chkCRC = new QCheckBox(QStringLiteral("&CRC Check"), comm);
    chkCRC->setChecked(info.crcCheck != 0);
    // The CRC box shows the stored setting but cannot be changed, and accept() leaves crcCheck as
    // it was.
    chkCRC->setEnabled(false);
    chkSendImmediately = new QCheckBox(QStringLiteral("Send Immediately"), comm);
    chkSendImmediately->setChecked(info.sendImmediately != 0);
    edtCRCWaitMSec = new QLineEdit(QString::number(info.crcWaitMs), comm);
    cboPort = new QComboBox(comm);
    cboPort->addItems({"COM1", "COM2", "COM3", "COM4"});
    // A stored port outside 0..3 is shown clamped, so 7 shows as COM4.
    cboPort->setCurrentIndex(std::clamp<int>(info.port, 0, 3));
    cboSpeed = new QComboBox(comm);
    for (int bps : settings::linexSpeeds())
        cboSpeed->addItem(QStringLiteral("%1 bps").arg(bps));
    cboSpeed->setCurrentIndex(std::clamp(info.speed, 0, 10));

    tblIP = new QTableWidget(settings::kLinexSignRows, 3, comm);
    tblIP->setObjectName(QStringLiteral("tblIP"));
    tblIP->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("IP Address"), QStringLiteral("Tel. Number")});
    QStringList rows;
    // Row headers are two-digit, zero-padded numbers: row 1 shows as "01".
    for (int n = 1; n <= settings::kLinexSignRows; ++n)
        rows << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    tblIP->setVerticalHeaderLabels(rows);
    tblIP->verticalHeader()->setFixedWidth(30);
    tblIP->verticalHeader()->setDefaultSectionSize(24);
    tblIP->setColumnWidth(0, 138);
    tblIP->setColumnWidth(1, 120);
    tblIP->setColumnWidth(2, 105);
    for (int r = 0; r < settings::kLinexSignRows; ++r) {
        const settings::LinexSignRow& row = table[std::size_t(r)];
        // Cells are trimmed on the way in, and table() trims them again on the way out.
        tblIP->setItem(r, 0, new QTableWidgetItem(row.name.trimmed()));
        tblIP->setItem(r, 1, new QTableWidgetItem(row.ip.trimmed()));
        tblIP->setItem(r, 2, new QTableWidgetItem(row.tel.trimmed()));
    }
    tblIP->setCurrentCell(0, 0);

    auto* cf = new QFormLayout;
    cf->addRow(QStringLiteral("Kind:"), cboIsTCP);
    cf->addRow(chkCRC);
    cf->addRow(chkSendImmediately);
    auto* wait = new QHBoxLayout;
    wait->addWidget(edtCRCWaitMSec);
    wait->addWidget(new QLabel(QStringLiteral("(MSec.)"), comm));
    cf->addRow(QStringLiteral("Waiting time for CRC echo:"), wait);
    auto* serial = new QGroupBox(QStringLiteral("Serial Port"), comm);
    auto* sp = new QFormLayout(serial);
    sp->addRow(QStringLiteral("Serial P&ort:"), cboPort);
    sp->addRow(QStringLiteral("S&peed:"), cboSpeed);
    auto* top = new QHBoxLayout;
    top->addLayout(cf, 1);
    top->addWidget(serial);
    auto* cv = new QVBoxLayout(comm);
    cv->addLayout(top);
    cv->addWidget(tblIP, 1);
    pages->addTab(comm, QStringLiteral("Communication"));

    auto* v = new QVBoxLayout(this);
    v->addWidget(pages);
    v->addWidget(okCancel(this));
    resize(520, 520);
    pages->setCurrentIndex(0);
    edtSysTitle->setFocus();
}

void TfrmParam::accept() {
    // Parses the trimmed text; on failure it warns with the text as typed and moves focus to the
    // field.
    const auto number = [this](QLineEdit* e, int& out) {
        bool ok = false;
        out = e->text().trimmed().toInt(&ok);
        if (!ok) {
            m_prompter.warning(this, windowTitle(),
                               QStringLiteral("'%1' is not a valid integer value").arg(e->text()));
            e->setFocus();
        }
        return ok;
    };
    int frames = 0, width = 0, height = 0, wait = 0;
    // Fields are checked in order and the first bad one stops accept(), so only one warning shows
    // at a time.
    if (!number(edtLines, frames) || !number(edtWidth, width) || !number(edtHeight, height) ||
        !number(edtCRCWaitMSec, wait))
        return;
    // A page record holds 100 frames; width and height are the player's screen at most.
    const auto inRange = [this](int value, int low, int high, const char* name, QLineEdit* e) {
        if (value >= low && value <= high)
            return true;
        m_prompter.warning(this, windowTitle(),
                           QStringLiteral("%1 must be from %2 to %3.")
                               .arg(QLatin1String(name))
                               .arg(low)
                               .arg(high));
        // Frames, Width and Height all sit on the Screen tab, index 1, which is brought forward
        // before the field is focused.
        pages->setCurrentIndex(1);
        e->setFocus();
        e->selectAll();
        return false;
    };
    if (!inRange(frames, 1, settings::kLinexMaxFrames, "Frames", edtLines) ||
        !inRange(width, settings::kLinexMinWidth, settings::kLinexMaxWidth, "Width", edtWidth) ||
        !inRange(height, settings::kLinexMinHeight, settings::kLinexMaxHeight, "Height", edtHeight))
        return;
    // Values reach m_info only after every check has passed, so a refused OK leaves it unchanged.
    m_info.frames = std::uint8_t(frames);
    m_info.width = std::uint16_t(width);
    m_info.height = std::uint16_t(height);
    m_info.crcWaitMs = wait;
    // Combo index 1 is "TCP / IP"; index 0, "RS 232", stores 0.
    m_info.tcp = cboIsTCP->currentIndex() == 1 ? 1 : 0;
    m_info.sendImmediately = chkSendImmediately->isChecked() ? 1 : 0;
    m_info.port = std::int16_t(cboPort->currentIndex());
    m_info.speed = cboSpeed->currentIndex();
    QDialog::accept();
}

settings::Tsysinfo TfrmParam::info() const {
    // Before an accepted OK this is still the settings passed in.
    return m_info;
}

settings::LinexSignTable TfrmParam::table() const {
    settings::LinexSignTable t;
    for (int r = 0; r < settings::kLinexSignRows; ++r) {
        const auto cell = [&](int c) {
            const QTableWidgetItem* item = tblIP->item(r, c);
            // A missing cell reads as an empty string.
            return item ? item->text().trimmed() : QString();
        };
        t[std::size_t(r)] = {cell(0), cell(1), cell(2)};
    }
    return t;
}

// ---------------------------------------------------------------- sending

TfrmSending::TfrmSending(QWidget* parent, const QString& messageFile) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sending Message File to Sign..."));
    setModal(true);
    lblMsgFN = new QLabel(messageFile, this);
    lblMsgFN->setObjectName(QStringLiteral("lblMsgFN"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblTimeLeft = new QLabel(this);
    lblTimeLeft->setObjectName(QStringLiteral("lblTimeLeft"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Cancel only rejects the dialog; whoever owns it decides what that does to the send.
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(lblMsgFN);
    v->addWidget(lblStatus);
    v->addWidget(lblTimeLeft);
    v->addWidget(ProgressBar);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(btCancel);
    v->addLayout(h);
    setMinimumWidth(380);
}

void TfrmSending::setProgress(qint64 done, qint64 total, int recordsLeft) {
    // Integer percent of bytes: 512 of 2048 gives 25, and a zero total shows 0 rather than
    // dividing by zero.
    ProgressBar->setValue(total > 0 ? int(done * 100 / total) : 0);
    lblStatus->setText(linex::progressText(done, total));
    lblTimeLeft->setText(linex::timeLeftText(recordsLeft));
}

// ---------------------------------------------------------------- notice

TfrmNotice::TfrmNotice(QWidget* parent, const QString& caption) : QDialog(parent) {
    setWindowTitle(caption);
    // Modeless, so the notice can stay open while work goes on.
    setModal(false);
    lblHeading = new QLabel(this);
    lblHeading->setWordWrap(true);
    txtLines = new QPlainTextEdit(this);
    // Read-only with wrapping at the widget's width, so long lines wrap instead of scrolling
    // sideways.
    txtLines->setReadOnly(true);
    txtLines->setObjectName(QStringLiteral("txtLines"));
    txtLines->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* v = new QVBoxLayout(this);
    v->addWidget(lblHeading);
    v->addWidget(txtLines, 1);
    v->addWidget(box);
    // However many lines, the box stays small enough for its OK to be on the screen.
    resize(480, 260);
    setMaximumSize(640, 400);
}

void TfrmNotice::setText(const QString& heading, const QString& text) {
    lblHeading->setText(heading);
    // setPlainText replaces any earlier text, so the notice can be reused.
    txtLines->setPlainText(text);
}
