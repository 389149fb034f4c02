#include "common/ui/transferwindow.h"

#include "common/ui/prompter.h"
#include "common/ui/tdateform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

TransferWindow::TransferWindow(Prompter& prompter, TDateForm& dateForm, WaitUntil waitUntil,
                               QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_dateForm(dateForm),
      m_waitUntil(std::move(waitUntil)) {
    setObjectName(QStringLiteral("CommForm"));
    setWindowTitle(QStringLiteral("Transmission"));
    lbCommWork = new QLabel;
    lbCommWork->setAlignment(Qt::AlignCenter);
    lbCommWork->setMinimumWidth(320);
    Gauge = new QProgressBar;
    Gauge->setRange(0, 100);
    btCancel = new QPushButton(QStringLiteral("Cancel"));
    connect(btCancel, &QPushButton::clicked, this, &TransferWindow::btCancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 18, 12, 12);
    layout->addWidget(lbCommWork);
    layout->addWidget(Gauge);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TransferWindow::runShown(signlink::TransferEngine& engine, signlink::Operation op,
                             const signlink::OperationArgs& args) {
    m_engine = &engine;
    m_done = false;
    m_result = signlink::Result::None;
    lbCommWork->clear();
    // Polling the play log has no end to measure: a busy bar shows that it goes on.
    m_polling = op == signlink::Operation::ShowPlayLog;
    Gauge->setRange(0, m_polling ? 0 : 100);
    Gauge->setValue(0);
    btCancel->setEnabled(true);
    if (!engine.start(op, args))
        return int(signlink::Result::None);
    if (!m_done) {
        if (m_waitUntil) {
            show();
            m_waitUntil([this] { return m_done; });
            hide();
        } else {
            m_modal = true;
            exec();
            m_modal = false;
        }
    }
    return int(m_result);
}

void TransferWindow::btCancelClick() {
    btCancel->setEnabled(false);
    if (m_engine)
        m_engine->cancel();
}

void TransferWindow::reject() {
    // Escape or the title bar's close act as "Cancel"; the window closes when the engine ends.
    if (m_engine && m_engine->isRunning())
        btCancelClick();
    else
        QDialog::reject();
}

void TransferWindow::showStatus(const QString& text) {
    lbCommWork->setText(text);
    lbCommWork->repaint();
}

void TransferWindow::setGauge(int percent) {
    if (m_polling)
        return;
    Gauge->setValue(std::clamp(percent, 0, 100));
}

void TransferWindow::setCancelEnabled(bool enabled) {
    btCancel->setEnabled(enabled);
}

void TransferWindow::showMessage(const QString& text, const QString& caption) {
    m_prompter.message(this, caption, text, Icon::Warning, Button::Ok, Button::Ok);
}

bool TransferWindow::askQuestion(const QString& text, const QString& caption) {
    return m_prompter.message(this, caption, text, Icon::Warning, Button::Ok | Button::Cancel,
                              Button::Ok) == Button::Ok;
}

std::optional<signlink::DateTimeEntry> TransferWindow::askDateTime(signlink::DateTimeGroup group) {
    // Shown as a child of the transfer window it opens above it and takes the focus; owned by
    // the main window it could open underneath, out of reach. Its owner gets it back after.
    QWidget* owner = m_dateForm.parentWidget();
    const Qt::WindowFlags flags = m_dateForm.windowFlags();
    m_dateForm.setParent(this, flags);
    m_dateForm.prepare(group == signlink::DateTimeGroup::Date ? TDateForm::Part::Date
                                                              : TDateForm::Part::Time);
    // Over its owner and active, also where no window manager stacks it (a bare X server
    // maps it again below the transfer window after an earlier date error).
    QTimer::singleShot(0, &m_dateForm, [this] {
        if (m_dateForm.isVisible()) {
            m_dateForm.raise();
            m_dateForm.activateWindow();
        }
    });
    const int answer = m_prompter.exec(m_dateForm);
    m_dateForm.setParent(owner, flags);
    return m_dateForm.finish(answer);
}

void TransferWindow::finished(signlink::Result result) {
    m_result = result;
    m_done = true;
    if (m_modal)
        QDialog::done(QDialog::Accepted);
}

} // namespace ui
