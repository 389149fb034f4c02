#pragma once
// "Select Directory": a folder tree and a drive box; OK takes the highlighted folder.
#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QTreeView;

class TdlgSelDir : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSelDir(QWidget* parent = nullptr);
    // Opens the tree on folder.
    void setFolder(const QString& folder);
    // The highlighted folder (absolute).
    QString folder() const;

    QTreeView* tvDirectory;
    QComboBox* cboDrive;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Opens the tree down to the wanted folder as far as it is loaded, while the operator
    // has not highlighted another.
    void showTarget();
    // Whether folder is the wanted folder or one above it.
    bool onPath(const QString& folder) const;

    QFileSystemModel* m_model;
    QString m_target;
    bool m_following = false;
};
