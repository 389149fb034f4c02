#pragma once
// Meeting the real dialogs in a test: the next modal window of a kind is read and closed
// from the event loop, as an operator would read and answer it. Nothing waits for time to
// pass: a zero-interval timer looks for the dialog each time the loop turns.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

// Calls answer once a modal window of type T other than the one open now is up; answer
// reads it and closes it. The timer returned looks until then; deleting it stops the look
// (for a window that must not come).
template <typename T> QTimer* onNextModal(std::function<void(T*)> answer) {
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, before, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        T* dialog = qobject_cast<T*>(modal);
        if (!dialog || modal == before.data() || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start();
    return timer;
}

// The live file dialog as an operator sees it.
struct FileDialogView {
    QString folder;
    QString name;       // the file name field
    QStringList types;  // the type list as shown
    QStringList listed; // names listed in the folder (folders included)
};

inline QLineEdit* fileNameField(QFileDialog* d) {
    return d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

inline QComboBox* fileTypeBox(QFileDialog* d) {
    return d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

// Types name into the file name field and presses Enter, as an operator would (the list
// of completions that typing opens is closed first, as Escape would).
inline void enterFileName(QFileDialog* d, const QString& name) {
    QLineEdit* field = fileNameField(d);
    // Typing goes where the operator's focus is: the dialog follows the field only then.
    QApplication::setActiveWindow(d);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClicks(field, name);
    if (QCompleter* c = field->completer(); c && c->popup())
        c->popup()->hide();
    QTest::keyClick(field, Qt::Key_Return);
}

// The names the dialog lists now, after its folder has been read.
inline QStringList listedNames(QFileDialog* d) {
    auto* view = d->findChild<QListView*>(QStringLiteral("listView"));
    auto* files = d->findChild<QFileSystemModel*>();
    if (!view || !files)
        return {};
    const QString folder = d->directory().absolutePath();
    if (!files->rootPath().isEmpty() && files->rowCount(files->index(folder)) == 0) {
        QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
        loaded.wait(10000);
    }
    QApplication::processEvents();
    QStringList names;
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
        names << m->index(r, 0, view->rootIndex()).data().toString();
    names.sort();
    return names;
}

inline FileDialogView readFileDialog(QFileDialog* d) {
    FileDialogView v;
    v.folder = d->directory().absolutePath();
    if (QLineEdit* name = fileNameField(d))
        v.name = name->text();
    if (QComboBox* types = fileTypeBox(d))
        for (int i = 0; i < types->count(); ++i)
            v.types << types->itemText(i);
    v.listed = listedNames(d);
    return v;
}
