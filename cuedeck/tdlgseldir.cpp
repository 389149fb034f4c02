/*
 * A folder picker: a tree over a QFileSystemModel that lists folders only, with a drive box of the
 * mounted volumes. setFolder records a target and starts following it; the model loads folders in
 * the background, so each directoryLoaded on the way to the target calls showTarget again until
 * the target's index exists and is expanded, selected and scrolled to. Following stops once the
 * operator makes another folder current, and folder() returns the current tree item's path.
 */
#include "cuedeck/tdlgseldir.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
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
    // Only the name column stays visible.
    for (int c = 1; c < m_model->columnCount(); ++c)
        tvDirectory->hideColumn(c);
    cboDrive = new QComboBox;
    // Volumes that are not ready are left out; each item's data is its root path, which setFolder
    // looks up with findData.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            cboDrive->addItem(volume.rootPath(), volume.rootPath());
    connect(cboDrive, &QComboBox::activated, this,
            [this](int i) { setFolder(cboDrive->itemData(i).toString()); });
    // Activating a folder (double-click or Enter) accepts the dialog with that folder current.
    connect(tvDirectory, &QTreeView::activated, this, &QDialog::accept);
    // The tree fills in folder by folder; the wanted one is shown as its path comes in,
    // until the operator highlights another folder.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // Only loads of the target, one of its ancestors or the root can bring the target's index
        // into being.
        if (m_following && onPath(loaded))
            showTarget();
    });
    connect(tvDirectory->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // showTarget's own selection of the target keeps following on, because its path
                // equals m_target.
                if (current.isValid() && m_model->filePath(current) != m_target)
                    m_following = false;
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
    // A relative folder resolves against the current folder: "media/../clips" from /home/x becomes
    // "/home/x/clips".
    m_target = QDir::cleanPath(QDir(folder).absolutePath());
    m_following = true;
    showTarget();
    // The drive box shows the volume that holds the folder.
    const QString root = QStorageInfo(folder).rootPath();
    const int at = cboDrive->findData(root);
    if (at >= 0)
        cboDrive->setCurrentIndex(at);
}

bool TdlgSelDir::onPath(const QString& folder) const {
    const QString f = QDir::cleanPath(folder);
    // Example: with target "/home/x/clips", "/home" matches through the prefix "/home/", but
    // "/home/xy" does not; the root is tested on its own because "/" plus "/" is no prefix.
    return f == m_target || f == QDir::rootPath() || m_target.startsWith(f + QLatin1Char('/'));
}

void TdlgSelDir::showTarget() {
    const QModelIndex index = m_model->index(m_target);
    // The index stays invalid until the model has loaded the folder; a later directoryLoaded calls
    // this again.
    if (!m_following || !index.isValid())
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
    // This is the folder the operator left current, which may differ from the one setFolder asked
    // for.
    return m_model->filePath(tvDirectory->currentIndex());
}
