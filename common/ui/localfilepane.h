#pragma once
// The local pane of the consoles and editors: drive box, folder list, file list with a
// mask, filter box, "Refresh Database" and the file list's pop-up menu (view, copy, move,
// delete). The host window hears about selection and folder changes through signals and
// applies its own enabling rules.
#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

namespace ui {

class Prompter;

struct LocalPaneOptions {
    QString title = QStringLiteral(" Database "); // group caption; empty for none
    // Filter box entries as "Text|mask;mask|Text|mask"; the first entry's mask applies at
    // start. A mask "*.*" lists every file, also those without an extension.
    QString filter = QStringLiteral("All files (*.*)|*.*");
    bool popupMenu = true;     // "View File", "Copy To ...", "Move To ...", "Del File"
    bool refreshButton = true; // "Refresh Database"
    bool multiSelect = true;   // several files may be selected
    // "Move To ..." onto an existing file: replace it (true) or refuse with a message.
    bool moveReplacesTarget = false;
    // The shown folder becomes the process's current folder.
    bool followCurrentFolder = false;
    // "View File" and a double click: shows a file; empty means the desktop's viewer, with
    // the suite's text viewer standing in when the desktop cannot show it.
    std::function<void(const QString& path)> viewFile;
    // The program that shows a file on the desktop ("xdg-open" when empty).
    QString opener;
};

class LocalFilePane : public QGroupBox {
    Q_OBJECT
public:
    LocalFilePane(Prompter& prompter, LocalPaneOptions options, QWidget* parent = nullptr);

    // The shown folder (absolute, ends in "/").
    QString folder() const { return m_folder; }
    // Shows folder (all lists re-read, selection reset).
    void setFolder(const QString& folder);
    // Re-reads the folder and file lists.
    void refreshLists();
    // Re-reads the file list only.
    void refreshFiles();
    // The mask of the file list ("*.SEQ;*.SCH").
    QString mask() const { return m_mask; }
    // Chooses a filter box entry, as the operator would.
    void chooseFilter(int index);

    // Names of the selected files, in list order.
    QStringList selectedFiles() const;
    // Full path of the file under the cursor; empty when none.
    QString fileUnderCursor() const;
    // Selects the named files in the file list, as clicks would.
    void selectFiles(const QStringList& names);

    // Pop-up menu handlers (public so that tests drive them as the operator would).
    void ViewFileClick();
    void CopyToClick();
    void MoveToClick();
    void DelFileClick();

    QComboBox* DriveComboBox;
    QListWidget* DirectoryListBox;
    QListWidget* FileListBox;
    QComboBox* FilterComboBox;
    QPushButton* sbRefreshLocalFile = nullptr; // null without the refresh button
    QMenu* PopupMenu = nullptr;                // null without the pop-up menu
    QAction* ViewFile = nullptr;
    QAction* CopyTo = nullptr;
    QAction* MoveTo = nullptr;
    QAction* DelFile = nullptr;

signals:
    // A click in the file list changed the selection (names in list order, maybe none).
    void selectionChanged(const QStringList& names);
    // The drive, folder or filter changed: the host turns its file actions off.
    void selectionReset();
    // A local file was deleted or moved: the host turns its file actions off.
    void filesRemoved();
    // The shown folder changed.
    void folderChanged(const QString& folder);
    // A file was double-clicked (full path).
    void fileActivated(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDrives();
    void fillFolders();
    void setPopupEnabled(bool on);
    void FileListBoxClick();
    void DirectoryListBoxActivate(QListWidgetItem* item);

    Prompter& m_prompter;
    LocalPaneOptions m_options;
    QString m_folder;
    QString m_mask;
};

// Whether a file name matches a mask list ("*.BMP;*.ANX"), without regard to case; "*.*"
// matches every name.
bool matchesMask(const QString& name, const QString& masks);

} // namespace ui
