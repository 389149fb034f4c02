/*
 * Runs one send or play-list run on every sign of a chosen group and shows each sign's progress as
 * a table row. prepare stores what is to be sent and refills the group list, and cbGroupChange
 * redraws one row per member. Start resolves the group, buildJob turns the files or the play list
 * into steps, and a fresh publish::GroupPublisher is built on links borrowed from the TCommForm.
 * The publisher's onSignChanged and onFinished callbacks drive showRow and groupFinished. The
 * order is prepare before the window opens and release after it closes, while done and reject keep
 * the window open as long as the publisher runs.
 */
#include "trans/tgroupform.h"

#include "common/link/linksettings.h"
#include "common/platform/clock.h"
#include "common/playlist/playlistrun.h"
#include "common/publish/publishlog.h"
#include "common/ui/dialogparts.h"
#include "common/ui/prompter.h"
#include "trans/tcommform.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Caption of every warning this window raises.
const QString kWarning = QStringLiteral("Warning....");
// ColCount sizes the table, so a new column goes before it and also needs a header label.
enum Column { ColName, ColAddress, ColProgress, ColResult, ColTime, ColCount };

} // namespace

// env, current and comm are held by reference, so they must outlive the form.
TGroupForm::TGroupForm(TransEnv& env, settings::TransSettings& current, TCommForm& comm,
                       QWidget* parent)
    : QDialog(parent), m_env(env), m_set(current), m_comm(comm) {
    setObjectName(QStringLiteral("GroupForm"));
    cbGroup = new QComboBox;
    cbGroup->setMinimumWidth(200);
    // activated is emitted only for the operator's choice, not for setCurrentIndex, so prepare
    // calls cbGroupChange itself.
    connect(cbGroup, &QComboBox::activated, this, &TGroupForm::cbGroupChange);
    lbWhat = new QLabel;
    lbWhat->setWordWrap(true);
    sgSigns = new QTableWidget(0, ColCount);
    sgSigns->setHorizontalHeaderLabels({QStringLiteral("Sign"), QStringLiteral("Address"),
                                        QStringLiteral("Progress"), QStringLiteral("Result"),
                                        QStringLiteral("Time")});
    // Rows get a fixed height of the font height plus 8 pixels, so the progress bar widgets placed
    // in ColProgress keep one size.
    sgSigns->verticalHeader()->hide();
    sgSigns->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgSigns->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // The table only displays results: no editing and no selection.
    sgSigns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgSigns->setSelectionMode(QAbstractItemView::NoSelection);
    QHeaderView* h = sgSigns->horizontalHeader();
    h->setSectionResizeMode(ColName, QHeaderView::Stretch);
    h->setSectionResizeMode(ColAddress, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(ColProgress, QHeaderView::Fixed);
    h->setSectionResizeMode(ColResult, QHeaderView::Stretch);
    h->setSectionResizeMode(ColTime, QHeaderView::ResizeToContents);
    // The progress column is Fixed, so this 110-pixel width is the only width it gets.
    sgSigns->setColumnWidth(ColProgress, 110);
    lbSummary = new QLabel;
    lbSummary->setWordWrap(true);
    // Lets the operator select and copy the summary text.
    lbSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Its text, Send or Run, is set by prepare for each opening.
    btStart = new QPushButton;
    btRetry = new QPushButton(QStringLiteral("Retry Failed"));
    btCancel = new QPushButton(QStringLiteral("Cancel"));
    btClose = new QPushButton(QStringLiteral("Close"));
    btRetry->setToolTip(QStringLiteral("Send again what the failed signs did not take"));
    connect(btStart, &QPushButton::clicked, this, &TGroupForm::btStartClick);
    connect(btRetry, &QPushButton::clicked, this, &TGroupForm::btRetryClick);
    connect(btCancel, &QPushButton::clicked, this, &TGroupForm::btCancelClick);
    // Close goes through accept, which reaches done(), and done() refuses while the group runs.
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Group: ")));
    top->addWidget(cbGroup);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btStart, btRetry, btCancel, btClose}) {
        b->setMinimumWidth(96);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lbWhat);
    // Stretch factor 1 gives the sign table all the spare height.
    layout->addWidget(sgSigns, 1);
    // After a cancel the summary names what each sign took: it scrolls rather than grows.
    auto* summary = new QScrollArea;
    summary->setWidget(lbSummary);
    summary->setWidgetResizable(true);
    summary->setFrameShape(QFrame::NoFrame);
    // Caps the summary at four text lines plus 8 pixels; longer text scrolls inside the area.
    summary->setMaximumHeight(4 * fontMetrics().lineSpacing() + 8);
    summary->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(summary);
    layout->addLayout(buttons);
    resize(700, 440);
}

// Defined here because the header only forward-declares PlayListPlan, and destroying the
// unique_ptr needs the complete type.
TGroupForm::~TGroupForm() = default;

// Resets the result of any earlier opening before this one starts. The plan and the publisher are
// dropped so that no outcomes from old rows remain. The group list is rebuilt from the given
// table.
void TGroupForm::prepare(Kind kind, const QStringList& files, const settings::SignTable& table,
                         bool verify) {
    m_kind = kind;
    m_files = files;
    m_table = table;
    m_verify = verify;
    m_plan.reset();
    m_publisher.reset();
    const bool send = kind == Kind::Send;
    setWindowTitle(send ? QStringLiteral("Send to Group") : QStringLiteral("Run on Group"));
    btStart->setText(send ? QStringLiteral("Send") : QStringLiteral("Run"));
    QStringList names;
    // Only the bare file names are shown; the full paths stay in m_files for buildJob.
    for (const QString& f : files)
        names << QFileInfo(f).fileName();
    lbWhat->setText((send ? QStringLiteral("Files: ") : QStringLiteral("Play list: ")) +
                    names.join(QStringLiteral(", ")));
    // Kept before clear() so the operator's last group survives a reopening.
    const QString chosen = cbGroup->currentText();
    cbGroup->clear();
    cbGroup->addItems(publish::groupNames(table));
    // If "North" was chosen and still exists it stays chosen. If it is gone, findText gives -1 and
    // std::max turns that into 0, the first group.
    cbGroup->setCurrentIndex(std::max(0, cbGroup->findText(chosen)));
    lbSummary->clear();
    setRunning(false);
    btRetry->setEnabled(false);
    // The rows must match the group now shown, and setCurrentIndex emitted no signal.
    cbGroupChange();
}

// Runs on every group change. Outcomes held by the old publisher belong to the old rows, so the
// summary, Retry and the publisher are all dropped.
void TGroupForm::cbGroupChange() {
    // The rows show who is in the group; a group that cannot be served says why on Start.
    showSigns(publish::resolveGroup(m_table, m_set, cbGroup->currentText()).signs);
    lbSummary->clear();
    btRetry->setEnabled(false);
    m_publisher.reset();
}

// Row r stands for signs[r]. showRow reads outcomes by the same index, which holds because
// btStartClick passes the same members.signs both here and to start. Each call sets the row count
// afresh and puts new items and a new bar into every row.
void TGroupForm::showSigns(const QList<publish::SignTarget>& signs) {
    sgSigns->setRowCount(int(signs.size()));
    for (int r = 0; r < signs.size(); ++r) {
        sgSigns->setItem(r, ColName, new QTableWidgetItem(signs[r].name));
        sgSigns->setItem(r, ColAddress, new QTableWidgetItem(signs[r].address()));
        auto* bar = new QProgressBar;
        bar->setRange(0, 100);
        bar->setValue(0);
        sgSigns->setCellWidget(r, ColProgress, bar);
        // Empty items are created now so that showRow can set their text without checking for
        // null.
        sgSigns->setItem(r, ColResult, new QTableWidgetItem);
        sgSigns->setItem(r, ColTime, new QTableWidgetItem);
    }
}

// Called through onSignChanged with a sign's index. It reads that sign's outcome and copies its
// percent, its state text and, once ended, its time into the row.
void TGroupForm::showRow(int index) {
    const publish::SignOutcome& o = m_publisher->outcomes()[size_t(index)];
    // The cast leaves the bar alone if the cell holds no progress bar.
    if (auto* bar = qobject_cast<QProgressBar*>(sgSigns->cellWidget(index, ColProgress)))
        bar->setValue(o.percent);
    QString result;
    switch (o.state) {
    case publish::SignState::Waiting:
        result = QStringLiteral("Waiting");
        break;
    case publish::SignState::Running:
        // While a sign runs, the row shows the live status text of its current step.
        result = o.status;
        break;
    case publish::SignState::NotBegun:
        result = QStringLiteral("Not begun");
        break;
    case publish::SignState::Done:
    case publish::SignState::Failed:
        result = o.resultText;
        break;
    }
    sgSigns->item(index, ColResult)->setText(result);
    const bool ended = o.state == publish::SignState::Done || o.state == publish::SignState::Failed;
    // Time shows only for ended signs, with one decimal: 12.34 seconds shows as "12.3 s".
    sgSigns->item(index, ColTime)
        ->setText(ended ? QStringLiteral("%1 s").arg(o.seconds, 0, 'f', 1) : QString());
}

// Fills job with the group, the verify flag, a command name and the steps, and returns false when
// the operator was warned or no step remains. A Send job takes the selected files. A Run job takes
// the items of a play list plan. Both then pass the media check.
bool TGroupForm::buildJob(publish::GroupJob& job) {
    job.group = cbGroup->currentText();
    job.verify = m_verify;
    if (m_kind == Kind::Send) {
        job.command = QStringLiteral("send");
        job.steps = publish::sendFileSteps(m_files, true); // play lists go only with Run
        QStringList locals;
        for (const publish::Step& step : job.steps)
            locals << step.localFile;
        // A clash of names on the sign stops the job before any link opens.
        if (ui::warnSignNameClash(*m_env.prompter, this, kWarning, locals))
            return false;
    } else {
        job.command = QStringLiteral("run");
        // The play list is built once, by the run that a single sign's Run makes.
        m_plan = playlist::planPlayList(m_files.value(0), m_env.workFolder);
        if (m_plan->status == playlist::PlayListRunStatus::RunFileError) {
            m_env.prompter->warning(this, kWarning,
                                    QStringLiteral(" RUN.SEQ or RUN.SCH File open error !!! "));
            return false;
        }
        if (m_plan->status == playlist::PlayListRunStatus::PlayListMissing) {
            m_env.prompter->warning(this, kWarning,
                                    QStringLiteral(" Sequence or Schedule File open error !!! "));
            return false;
        }
        if (m_plan->status == playlist::PlayListRunStatus::NameClash)
            m_env.prompter->warning(this, kWarning, m_plan->items.value(0).warning);
        // Any status other than Done yields no job, NameClash included.
        if (m_plan->status != playlist::PlayListRunStatus::Done)
            return false;
        for (const playlist::PlayListPlan::Item& item : m_plan->items) {
            // An item carrying a warning is reported and left out; the other items still go.
            if (!item.warning.isEmpty()) {
                m_env.prompter->warning(this, kWarning, item.warning);
                continue;
            }
            // A file that is gone travels under its long name and is reported as not found.
            job.steps.append({signlink::Operation::SendFile,
                              item.localFile.isEmpty() ? item.signPath : item.localFile,
                              signlink::fileNameOfPath(item.signPath)});
        }
    }
    // The media check: once per file, before anything goes to any sign.
    job.steps = publish::mediaChecked(
        job.steps, m_set.dirMode == 1, [this](const QString& text, bool question) {
            // A plain notice offers only Ok and answers false. A question answers true only when
            // the operator keeps Ok.
            if (!question) {
                m_env.prompter->message(this, signlink::kMediaCaption, text, ui::Icon::Warning,
                                        ui::Button::Ok, ui::Button::Ok);
                return false;
            }
            return m_env.prompter->message(this, signlink::kMediaCaption, text, ui::Icon::Warning,
                                           ui::Button::Ok | ui::Button::Cancel,
                                           ui::Button::Ok) == ui::Button::Ok;
        });
    // Nothing left to send, for example when every item was skipped, counts as a failed build.
    return !job.steps.isEmpty();
}

// Ignored while a group runs. Membership is resolved again at click time, so a group changed in
// Setup is checked now. A fresh publisher, configured from the current settings, replaces any
// earlier one.
void TGroupForm::btStartClick() {
    if (running())
        return;
    const publish::GroupMembers members =
        publish::resolveGroup(m_table, m_set, cbGroup->currentText());
    if (!members.ok()) {
        m_env.prompter->warning(this, kWarning, members.error);
        return;
    }
    publish::GroupJob job;
    if (!buildJob(job))
        return;

    publish::GroupPublisher::Links links;
    links.makeTcp = [this](const QString& host, quint16 port) {
        return m_comm.makeTcpLink(host, port);
    };
    // With commKind 1 the links are TCP only; any other kind also hands over the comm form's
    // serial link.
    if (m_set.commKind != 1) {
        links.serial = m_comm.serialLink();
        // On a held modem line, each sign's operation takes its turn with the bytes the
        // score editor hands over.
        if (m_comm.modemOnLine()) {
            links.claimLine = [this](std::function<void()> ready) {
                m_comm.heldLineQueue().claim(std::move(ready));
            };
            links.releaseLine = [this] {
                m_comm.heldLineQueue().release();
            };
        }
    }
    // Each Start gets its own publisher, so Retry always works on the outcomes of the last Start.
    m_publisher = std::make_unique<publish::GroupPublisher>(*m_env.clock, links);
    m_publisher->setEngineSettings(signlink::engineSettings(m_set, m_comm.modemOnLine()));
    // The number of signs served at once comes from groupLinks in the settings.
    m_publisher->setMaxLinks(m_set.groupLinks);
    m_publisher->setWorkFolder(m_env.workFolder);
    m_publisher->onSignChanged = [this](int i) {
        showRow(i);
    };
    m_publisher->onFinished = [this] {
        groupFinished();
    };
    // Rows are redrawn from the same members.signs that start receives, so row indexes match
    // outcome indexes.
    showSigns(members.signs);
    lbSummary->clear();
    // The buttons are locked before start. If start itself reports the end through onFinished, its
    // setRunning(false) is then not undone afterwards.
    setRunning(true);
    // A start that fails unlocks the buttons again.
    if (!m_publisher->start(job, members.signs))
        setRunning(false);
}

// Needs the publisher of the last Start, whose outcomes are on screen.
void TGroupForm::btRetryClick() {
    if (!m_publisher || running())
        return;
    lbSummary->clear();
    setRunning(true);
    if (!m_publisher->retryFailed())
        setRunning(false);
}

// Cancel is disabled at once so it is not pressed twice. The end of the run still comes through
// onFinished, which calls groupFinished.
void TGroupForm::btCancelClick() {
    if (!running())
        return;
    btCancel->setEnabled(false);
    m_publisher->cancel();
}

// accept and reject both arrive here, so the dialog cannot close while links run.
void TGroupForm::done(int r) {
    if (!running()) // the window stays while links run
        QDialog::done(r);
}

// Does nothing while the group runs, because the publisher and plan are still in use.
void TGroupForm::release() {
    if (running())
        return;
    m_plan.reset(); // RUN.SEQ or RUN.SCH and the copies it made are not needed any more
    m_publisher.reset();
}

void TGroupForm::reject() {
    // Escape or the title bar's close act as "Cancel" while the group runs.
    if (running())
        btCancelClick();
    else
        QDialog::reject();
}

// Ends a run: unlocks the buttons, writes the summary, decides on Retry, scrolls to the first sign
// needing attention, reports a fatal error and appends a record to the publish log in the work
// folder.
void TGroupForm::groupFinished() {
    setRunning(false);
    const publish::GroupPublisher& p = *m_publisher;
    lbSummary->setText(publish::summaryText(p.job(), p.outcomes(), p.cancelled()));
    bool failed = false;
    for (const publish::SignOutcome& o : p.outcomes())
        failed = failed || o.state == publish::SignState::Failed ||
                 o.state == publish::SignState::NotBegun;
    btRetry->setEnabled(failed);
    // The first sign that did not take everything is what the operator looks for.
    for (int i = 0; i < int(p.outcomes().size()); ++i)
        if (p.outcomes()[size_t(i)].state != publish::SignState::Done) {
            sgSigns->scrollToItem(sgSigns->item(i, ColName));
            break;
        }
    if (!p.fatalError().isEmpty())
        m_env.prompter->warning(this, QStringLiteral("Error"), p.fatalError());
    // The record is written for a cancelled run too, with the cancelled flag and the local time.
    const QString logError = publish::appendPublishLog(
        m_env.workFolder, publish::publishRecord(p.job(), p.outcomes(), p.served(),
                                                 m_env.clock->localDateTime(), p.cancelled()));
    if (!logError.isEmpty())
        m_env.prompter->warning(
            this, kWarning, QStringLiteral("The record could not be written: %1").arg(logError));
}

// Locks the group choice, Start and Close while on and unlocks them while off. Retry is only
// switched off here; when the run ends, groupFinished decides whether it comes back.
void TGroupForm::setRunning(bool on) {
    cbGroup->setEnabled(!on);
    btStart->setEnabled(!on);
    btClose->setEnabled(!on);
    btCancel->setEnabled(on);
    if (on)
        btRetry->setEnabled(false);
}
