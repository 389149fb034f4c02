/*
 * Builds a local file browser from a drive box, a folder list, a file list and a filter box, and
 * keeps them in step through setFolder, which normalises the path and then re-reads drives,
 * folders and files before emitting folderChanged and selectionReset. The constructor shows no
 * folder, so the lists stay empty until the host calls setFolder. The file list shows only names
 * that matchesMask accepts for m_mask, which is taken from the filter box's entries. A change of
 * selection switches the pop-up actions on or off and emits selectionChanged. The view, copy, move
 * and delete handlers use the Prompter for confirmation and target names, act through QFile, then
 * re-read the lists.
 */
#include "common/ui/localfilepane.h"

#include "common/platform/paths.h"
#include "common/ui/prompter.h"
#include "common/ui/textviewer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

namespace {

// kAllFiles is in the pane's "Text|mask" form; dialogFilter turns it into Qt's form before it
// reaches a file dialog.
const QString kWarning = QStringLiteral("Warning....");
const QString kSure = QStringLiteral(" Are you sure ? ");
const QString kAllFiles = QStringLiteral("All files (*.*)|*.*");

// Whether two paths name the same file (also through a link or "..").
bool sameFile(const QString& a, const QString& b) {
    // Comparing absolute paths first also covers a target that does not exist yet.
    const QFileInfo fa(a), fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath())
        return true;
    // Both files must exist because canonicalFilePath is empty for a missing file; without the
    // check, two different missing paths would compare equal as two empty strings.
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

// Each ';'-separated mask is tried in turn and empty pieces are skipped, so an empty mask list
// matches nothing. For example, "*.SEQ;*.SCH" against "show.seq" fails the plain match on some
// systems, but the lowered "*.seq" matches.
bool matchesMask(const QString& name, const QString& masks) {
    for (const QString& m : masks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString mask = m.trimmed();
        // "*.*" is accepted before QDir::match is tried, because as a wildcard it would reject a
        // name without a dot such as "README".
        if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
            return true;
        if (QDir::match(mask, name) || QDir::match(mask.toLower(), name.toLower()))
            return true;
    }
    return false;
}

LocalFilePane::LocalFilePane(Prompter& prompter, LocalPaneOptions options, QWidget* parent)
    : QGroupBox(options.title, parent), m_prompter(prompter), m_options(std::move(options)) {
    DriveComboBox = new QComboBox;
    DirectoryListBox = new QListWidget;
    FileListBox = new QListWidget;
    FileListBox->setSelectionMode(m_options.multiSelect ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
    // The pane filters the file list's key presses so that Delete can be routed to DelFileClick.
    FileListBox->installEventFilter(this);
    FilterComboBox = new QComboBox;
    // The filter is read as text/mask pairs, and a trailing odd part is ignored. For example, "All
    // files (*.*)|*.*" gives one entry whose text is "All files (*.*)" and whose data is "*.*".
    // With no complete pair the box stays empty and the mask falls back to "*.*".
    const QStringList parts = m_options.filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        FilterComboBox->addItem(parts[i], parts[i + 1]);
    m_mask = FilterComboBox->count() > 0 ? FilterComboBox->itemData(0).toString()
                                         : QStringLiteral("*.*");

    auto* lists = new QHBoxLayout;
    lists->addWidget(DirectoryListBox, 1);
    lists->addWidget(FileListBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DriveComboBox);
    layout->addLayout(lists, 1);
    layout->addWidget(FilterComboBox);
    if (m_options.refreshButton) {
        sbRefreshLocalFile = new QPushButton(QStringLiteral("Refresh Database"));
        sbRefreshLocalFile->setToolTip(QStringLiteral("Refresh Local File List"));
        layout->addWidget(sbRefreshLocalFile);
        connect(sbRefreshLocalFile, &QPushButton::clicked, this, &LocalFilePane::refreshLists);
    }

    // activated fires only on the operator's choice; each item's data is its root path.
    connect(DriveComboBox, &QComboBox::activated, this,
            [this](int i) { setFolder(DriveComboBox->itemData(i).toString()); });
    connect(DirectoryListBox, &QListWidget::itemActivated, this,
            &LocalFilePane::DirectoryListBoxActivate);
    connect(FileListBox, &QListWidget::itemSelectionChanged, this,
            &LocalFilePane::FileListBoxClick);
    // A double click always emits fileActivated, but it opens the viewer only when the pop-up menu
    // exists.
    connect(FileListBox, &QListWidget::itemDoubleClicked, this, [this] {
        const QString path = fileUnderCursor();
        if (path.isEmpty())
            return;
        emit fileActivated(path);
        if (m_options.popupMenu)
            ViewFileClick();
    });
    connect(FilterComboBox, &QComboBox::activated, this, &LocalFilePane::chooseFilter);

    if (m_options.popupMenu) {
        FileListBox->setContextMenuPolicy(Qt::CustomContextMenu);
        PopupMenu = new QMenu(this);
        ViewFile =
            PopupMenu->addAction(QStringLiteral("View File"), this, &LocalFilePane::ViewFileClick);
        PopupMenu->addSeparator();
        CopyTo =
            PopupMenu->addAction(QStringLiteral("Copy To ..."), this, &LocalFilePane::CopyToClick);
        MoveTo =
            PopupMenu->addAction(QStringLiteral("Move To ..."), this, &LocalFilePane::MoveToClick);
        DelFile =
            PopupMenu->addAction(QStringLiteral("Del File"), this, &LocalFilePane::DelFileClick);
        connect(FileListBox, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu->popup(FileListBox->mapToGlobal(p)); });
        // The actions start disabled because nothing is selected yet; FileListBoxClick switches
        // them on.
        setPopupEnabled(false);
    }
}

void LocalFilePane::setFolder(const QString& folder) {
    // absolutePath drops any trailing slash and withTrailingSlash restores it, so m_folder has one
    // stable form that fillDrives compares with startsWith.
    m_folder = platform::withTrailingSlash(QDir(folder).absolutePath());
    if (m_options.followCurrentFolder)
        QDir::setCurrent(m_folder);
    // fillDrives and fillFolders both read m_folder, so it must be assigned first.
    fillDrives();
    fillFolders();
    refreshFiles();
    setPopupEnabled(false);
    emit folderChanged(m_folder);
    emit selectionReset();
}

void LocalFilePane::refreshLists() {
    fillFolders();
    refreshFiles();
}

// An index outside the box is ignored. Setting the current index keeps the box in line when a
// caller chooses an entry in code.
void LocalFilePane::chooseFilter(int index) {
    if (index < 0 || index >= FilterComboBox->count())
        return;
    FilterComboBox->setCurrentIndex(index);
    m_mask = FilterComboBox->itemData(index).toString();
    refreshFiles();
    setPopupEnabled(false);
    emit selectionReset();
}

// Only the root, the home folder, and mounts under the home folder, /media or /mnt are offered.
// The home folder is always added, and duplicates are removed before sorting.
void LocalFilePane::fillDrives() {
    DriveComboBox->clear();
    QStringList roots;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QString root = v.rootPath();
        if (root == QLatin1String("/") || root.startsWith(QDir::homePath()) ||
            root.startsWith(QLatin1String("/media")) || root.startsWith(QLatin1String("/mnt")))
            roots << root;
    }
    roots << QDir::homePath();
    roots.removeDuplicates();
    roots.sort();
    // The drive of the shown folder: the longest root that holds it.
    QString best;
    // For example, with m_folder "/home/u/data/" and roots "/" and "/home/u", both match, and
    // "/home/u" is chosen because it is longer. When no root matches, best stays empty, findData
    // returns -1 and no drive is shown as current.
    for (const QString& r : roots)
        if (m_folder.startsWith(platform::withTrailingSlash(r)) || m_folder == r)
            if (r.size() > best.size())
                best = r;
    for (const QString& r : roots)
        DriveComboBox->addItem(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon), r, r);
    DriveComboBox->setCurrentIndex(DriveComboBox->findData(best));
}

void LocalFilePane::fillFolders() {
    DirectoryListBox->clear();
    const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    QDir dir(m_folder);
    QStringList chain;
    // cdUp fails at the root, so chain runs from the root down to the shown folder.
    for (QDir d = dir;;) {
        chain.prepend(d.absolutePath());
        if (!d.cdUp())
            break;
    }
    // Each level is indented by two more spaces, and each item's UserRole holds its full path for
    // DirectoryListBoxActivate. For "/home/u/" the rows are "/", "  home" and "    u", and the
    // subfolders are indented by six spaces.
    int depth = 0;
    for (const QString& path : chain) {
        const QString name = path == QLatin1String("/") ? path : QFileInfo(path).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name);
        item->setData(Qt::UserRole, path);
        DirectoryListBox->addItem(item);
        ++depth;
    }
    // The last row of the chain is the shown folder itself, so it becomes the current row.
    DirectoryListBox->setCurrentRow(DirectoryListBox->count() - 1);
    const QStringList subs =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& s : subs) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + s);
        item->setData(Qt::UserRole, dir.filePath(s));
        DirectoryListBox->addItem(item);
    }
}

// This only re-reads the list; it neither changes the pop-up enabling nor emits a signal, so
// callers handle those.
void LocalFilePane::refreshFiles() {
    FileListBox->clear();
    QStringList names;
    for (const QString& name : QDir(m_folder).entryList(QDir::Files, QDir::Name))
        if (matchesMask(name, m_mask))
            names << name;
    // The list is sorted again without regard to case, so "b.seq" comes after "A.seq".
    names.sort(Qt::CaseInsensitive);
    FileListBox->addItems(names);
}

void LocalFilePane::DirectoryListBoxActivate(QListWidgetItem* item) {
    if (item)
        setFolder(item->data(Qt::UserRole).toString());
}

// Each action is null when the pane has no pop-up menu.
void LocalFilePane::setPopupEnabled(bool on) {
    for (QAction* a : {ViewFile, CopyTo, MoveTo, DelFile})
        if (a)
            a->setEnabled(on);
}

// Rows are walked in order, so names come out in list order rather than in the order they were
// clicked.
QStringList LocalFilePane::selectedFiles() const {
    QStringList names;
    for (int i = 0; i < FileListBox->count(); ++i)
        if (FileListBox->item(i)->isSelected())
            names << FileListBox->item(i)->text();
    return names;
}

// This uses the current item, which can differ from the selection. It is the file the view, copy
// and move handlers act on.
QString LocalFilePane::fileUnderCursor() const {
    const QListWidgetItem* item = FileListBox->currentItem();
    if (!item)
        return QString();
    return QDir(m_folder).filePath(item->text());
}

void LocalFilePane::selectFiles(const QStringList& names) {
    // Signals are blocked so that itemSelectionChanged does not fire once per item. The single
    // FileListBoxClick at the end reports the final selection once.
    const QSignalBlocker quiet(FileListBox);
    FileListBox->clearSelection();
    for (const QString& n : names) {
        // MatchFixedString compares whole names without regard to case, so "show.seq" also selects
        // "SHOW.SEQ".
        const auto items = FileListBox->findItems(n, Qt::MatchFixedString);
        for (QListWidgetItem* item : items) {
            item->setSelected(true);
            FileListBox->setCurrentItem(item, QItemSelectionModel::Select);
        }
    }
    FileListBoxClick();
}

void LocalFilePane::FileListBoxClick() {
    const QStringList names = selectedFiles();
    setPopupEnabled(!names.isEmpty());
    emit selectionChanged(names);
}

// Delete is consumed whenever the menu exists, even while "Del File" is disabled; without the menu
// the key passes on.
bool LocalFilePane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FileListBox && DelFile && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (DelFile->isEnabled())
            DelFileClick();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

// A caller-supplied viewFile takes precedence over the desktop opener.
void LocalFilePane::ViewFileClick() {
    const QString path = fileUnderCursor();
    if (path.isEmpty())
        return;
    if (m_options.viewFile)
        m_options.viewFile(path);
    else
        openWithDesktop(path, this, m_options.opener);
}

void LocalFilePane::CopyToClick() {
    const QString source = fileUnderCursor();
    if (source.isEmpty())
        return;
    // The dialog proposes the file itself: a copy onto it writes nothing.
    const QString target = m_prompter.saveFileName(
        this, QStringLiteral("Copy File To ...."), source, dialogFilter(kAllFiles), {},
        [&](const QString& t) { return sameFile(t, source) ? QStringList() : QStringList{t}; });
    // A target the dialog does not return, or one that is the source itself, leaves everything
    // untouched.
    if (target.isEmpty() || sameFile(target, source))
        return;
    // The existing target is removed first because QFile::copy does not overwrite. If the removal
    // fails, the copy fails and the warning is shown.
    if (QFile::exists(target))
        QFile::remove(target);
    if (!QFile::copy(source, target))
        m_prompter.warning(this, kWarning,
                           QStringLiteral("The file could not be copied to '%1'.").arg(target));
    refreshLists();
}

void LocalFilePane::MoveToClick() {
    const QString source = fileUnderCursor();
    if (source.isEmpty())
        return;
    // The operator confirms before the target is even asked for.
    if (!m_prompter.askYesNo(this, kWarning, kSure))
        return;
    // A move replaces an existing file only where the program deletes it first.
    const QString target =
        m_prompter.saveFileName(this, QStringLiteral("Move File To ...."), source,
                                dialogFilter(kAllFiles), {}, [&](const QString& t) {
                                    // When moves may not replace, the callback reports no replaced
                                    // files, so saveFileName asks no replace question; the refusal
                                    // then comes from the warning below.
                                    return !m_options.moveReplacesTarget || sameFile(t, source)
                                               ? QStringList()
                                               : QStringList{t};
                                });
    // The dialog proposes the file's own path: confirming it must not destroy the file.
    if (!target.isEmpty() && !sameFile(target, source)) {
        bool moved = false;
        // An existing target with moveReplacesTarget off leaves moved false and produces the
        // warning.
        if (!QFile::exists(target))
            moved = QFile::rename(source, target);
        else if (m_options.moveReplacesTarget)
            moved = QFile::remove(target) && QFile::rename(source, target);
        if (!moved)
            m_prompter.warning(this, kWarning,
                               QStringLiteral("The file could not be moved to '%1'.").arg(target));
    }
    // The list is re-read and filesRemoved is emitted even after a cancel or a failure, so the
    // host always drops its file actions.
    refreshFiles();
    emit filesRemoved();
}

void LocalFilePane::DelFileClick() {
    // This acts on every selected file, not only the one under the cursor.
    const QStringList names = selectedFiles();
    if (names.isEmpty())
        return;
    if (!m_prompter.askYesNo(this, kWarning, kSure))
        return;
    QStringList failed;
    // Failures are collected with QFile's error text and shown together after the list has been
    // re-read; filesRemoved is emitted even when every deletion failed.
    for (const QString& n : names) {
        QFile file(QDir(m_folder).filePath(n));
        if (!file.remove())
            failed << QStringLiteral("The file '%1' could not be deleted: %2")
                          .arg(file.fileName(), file.errorString());
    }
    refreshFiles();
    emit filesRemoved();
    if (!failed.isEmpty())
        m_prompter.warning(this, kWarning, failed.join(QLatin1Char('\n')));
}

} // namespace ui
