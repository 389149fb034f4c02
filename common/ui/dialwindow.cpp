/*
 * A modem dial dialog that is also the display of its signlink::ModemLine: lineOn hands the line
 * this window, and the line reports back through showPanel, showMessage and closeDialog, while
 * Dial, Break and Cancel forward to the line. lineOn must have been called before execDial or
 * hangUpLine, because both use m_line without checking it. waitFor blocks while events keep
 * flowing, either through the injected WaitUntil or through a local event loop, so that the line's
 * callbacks can run during the wait.
 */
#include "common/ui/dialwindow.h"

#include "common/ui/prompter.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

DialWindow::DialWindow(const QString& caption, const QString& numberLabel, Prompter& prompter,
                       TransferWindow::WaitUntil waitUntil, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_waitUntil(std::move(waitUntil)) {
    setObjectName(QStringLiteral("ModemForm"));
    setWindowTitle(caption);
    editPhoneNumber = new QLineEdit;
    editPhoneNumber->setMinimumWidth(260);
    btDial = new QPushButton(QStringLiteral("Dial"));
    btBreak = new QPushButton(QStringLiteral("Break"));
    btCancel = new QPushButton(QStringLiteral("Cancel"));
    // Enter in the number field dials; the buttons do not take Enter for themselves.
    for (QPushButton* b : {btDial, btBreak, btCancel})
        b->setAutoDefault(false);
    auto* status = new QStatusBar;
    status->setSizeGripEnabled(false);
    m_panelStatus = new QLabel(QStringLiteral("Status"));
    m_panelStatus->setFixedWidth(50);
    m_panelMessage = new QLabel;
    m_panelCount = new QLabel;
    m_panelCount->setFixedWidth(50);
    m_panelCount->setAlignment(Qt::AlignCenter);
    status->addWidget(m_panelStatus);
    status->addWidget(m_panelMessage, 1);
    status->addWidget(m_panelCount);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(numberLabel));
    row->addWidget(editPhoneNumber, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btDial);
    buttons->addWidget(btBreak);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->addWidget(status);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Until lineOn has made a line, Enter and Dial do nothing.
    const auto dialNumber = [this] {
        if (m_line)
            m_line->dial(editPhoneNumber->text());
    };
    connect(editPhoneNumber, &QLineEdit::returnPressed, this, dialNumber);
    connect(btDial, &QPushButton::clicked, this, dialNumber);
    connect(btBreak, &QPushButton::clicked, this, [this] {
        if (m_line)
            m_line->breakCall();
    });
    connect(btCancel, &QPushButton::clicked, this, [this] {
        if (m_line)
            m_line->cancelDial();
    });
}

DialWindow::~DialWindow() = default;

signlink::ModemLine& DialWindow::lineOn(platform::Clock& clock, signlink::Transport& port,
                                        signlink::Variant variant) {
    // A new line is made only for the first call or a different port; the same port keeps the
    // existing line and its state, even if variant differs.
    if (!m_line || &port != m_port) {
        m_line = std::make_unique<signlink::ModemLine>(clock, port, *this, variant);
        m_port = &port;
    }
    return *m_line;
}

void DialWindow::waitFor(const std::function<bool()>& done) {
    if (done())
        return;
    if (m_waitUntil) {
        m_waitUntil(done);
        return;
    }
    // With no injected wait, a nested event loop checks done every 10 ms. Events, including the
    // line's callbacks, are processed in the meantime.
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
}

bool DialWindow::execDial() {
    editPhoneNumber->selectAll();
    editPhoneNumber->setFocus();
    m_prompter.exec(*this);
    // In modem mode the result comes from the line's closeDialog; otherwise from whether the line
    // is on line.
    const bool up = m_line->modemMode() ? m_line->closeDialog() : m_line->onLine();
    m_panelMessage->clear();
    m_panelCount->clear();
    return up;
}

void DialWindow::hangUpLine() {
    bool done = false;
    // done lives on this stack frame; waitFor returns only after the callback has set it, so the
    // captured reference is still valid when the callback runs.
    m_line->hangUp([&done] { done = true; });
    waitFor([&done] { return done; });
}

// Panel 1 is the message field and panel 2 the count field; any other number is ignored, and the
// "Status" label never changes.
void DialWindow::showPanel(int panel, const QString& text) {
    if (panel == 1)
        m_panelMessage->setText(text);
    else if (panel == 2)
        m_panelCount->setText(text);
}

void DialWindow::showMessage(const QString& text, const QString& caption) {
    m_prompter.warning(this, caption, text);
}

void DialWindow::closeDialog(bool onLine) {
    if (m_line && m_line->modemMode())
        m_line->closeDialog();
    // Ends the exec started in execDial with Accepted or Rejected.
    done(onLine ? QDialog::Accepted : QDialog::Rejected);
}

// Also reached by Escape. In modem mode the dialog stays open and the line is asked to cancel the
// dial instead.
void DialWindow::reject() {
    // The title bar's close acts as "Cancel".
    if (m_line && m_line->modemMode())
        m_line->cancelDial();
    else
        QDialog::reject();
}

} // namespace ui
