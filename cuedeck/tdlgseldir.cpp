#include "cuedeck/tdlgseldir.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

TdlgSelDir::TdlgSelDir(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Directory"));
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setRootPath(QDir::rootPath());
    tvDirectory = new QTreeView;
    tvDirectory->setModel(m_model);
    tvDirectory->setHeaderHidden(true);
    for (int c = 1; c < m_model->columnCount(); ++c)
        tvDirectory->hideColumn(c);
    cboDrive = new QComboBox;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            cboDrive->addItem(volume.rootPath(), volume.rootPath());
    connect(cboDrive, &QComboBox::activated, this,
            [this](int i) { setFolder(cboDrive->itemData(i).toString()); });
    connect(tvDirectory, &QTreeView::activated, this, &QDialog::accept);
    // The tree fills in folder by folder; the wanted one is shown once it is there.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        if (m_target.startsWith(loaded))
            showTarget();
    });

    auto* dirLabel = new QLabel(QStringLiteral("&Directory:"));
    dirLabel->setBuddy(tvDirectory);
    auto* driveLabel = new QLabel(QStringLiteral("Dri&ve"));
    driveLabel->setBuddy(cboDrive);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dirLabel);
    layout->addWidget(tvDirectory, 1);
    layout->addWidget(driveLabel);
    layout->addWidget(cboDrive);
    layout->addWidget(buttons);
    resize(360, 420);
}

void TdlgSelDir::setFolder(const QString& folder) {
    m_target = QDir(folder).absolutePath();
    showTarget();
    // The drive box shows the volume that holds the folder.
    const QString root = QStorageInfo(folder).rootPath();
    const int at = cboDrive->findData(root);
    if (at >= 0)
        cboDrive->setCurrentIndex(at);
}

void TdlgSelDir::showTarget() {
    const QModelIndex index = m_model->index(m_target);
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        tvDirectory->expand(up);
    tvDirectory->setCurrentIndex(index);
    tvDirectory->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TdlgSelDir::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Scrolling needs the laid-out tree.
    QTimer::singleShot(0, this, &TdlgSelDir::showTarget);
}

QString TdlgSelDir::folder() const {
    return m_model->filePath(tvDirectory->currentIndex());
}
