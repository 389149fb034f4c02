/*
 * Decides which local-pane buttons a file-list selection enables. The choice rests on the
 * upper-cased extension of a single selected name, which falls into one of three kinds:
 * insert-play type, play list, or anything else.
 */
#include "trans/core/actionrules.h"

#include <QFileInfo>

namespace trans {

namespace {

QString extensionOf(const QString& name) {
    // Only '/' separates parts here, so "media/clip.fli" gives ".FLI". A name without a dot gives
    // an empty string, which matches no list.
    const QString base = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : base.mid(dot).toUpper();
}

bool isInsertPlayName(const QString& name) {
    static const QStringList types = {QStringLiteral(".FLI"), QStringLiteral(".BMP"),
                                      QStringLiteral(".TXT"), QStringLiteral(".TX2"),
                                      QStringLiteral(".ANX"), QStringLiteral(".GIF")};
    return types.contains(extensionOf(name));
}

} // namespace

bool isPlayListName(const QString& name) {
    const QString ext = extensionOf(name);
    return ext == QLatin1String(".SEQ") || ext == QLatin1String(".SCH");
}

LocalActions actionsForSelection(const QStringList& selectedNames) {
    LocalActions a;
    if (selectedNames.size() >= 2) {
        a.sendFile = true;
        return a;
    }
    // An empty selection reads an empty name here and ends with Send File only.
    const QString name = selectedNames.value(0);
    if (isInsertPlayName(name)) {
        a.insertPlay = a.sendFile = true;
    } else if (isPlayListName(name)) {
        a.run = true;
    } else {
        a.sendFile = true;
    }
    return a;
}

} // namespace trans
