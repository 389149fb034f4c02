#include "common/ui/startup.h"

#include <QApplication>
#include <QIcon>
#include <QWindow>

#include <cstring>

namespace ui {

std::optional<int> answerHelp(int argc, char** argv, const char* usage, std::FILE* out) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, out);
            return 0;
        }
    }
    return std::nullopt;
}

void setDesktopIdentity(const QString& program) {
    const QString id = QStringLiteral("signsuite-") + program;
    QGuiApplication::setDesktopFileName(id);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/signsuite/desktop/%1.svg").arg(id)));
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // Qt gives every window the WM_CLASS it works out for the first one: the instance part
    // from $RESOURCE_NAME or the name the program was started by, the class part from the
    // application name. Make that first window here, under the suite's name, then put both
    // back as they were (programs started from here must not inherit the name).
    const bool hadResource = qEnvironmentVariableIsSet("RESOURCE_NAME");
    const QByteArray resource = qgetenv("RESOURCE_NAME");
    const QString name = QCoreApplication::applicationName();
    qputenv("RESOURCE_NAME", id.toLocal8Bit());
    QCoreApplication::setApplicationName(id);
    {
        QWindow first;
        first.create();
    }
    QCoreApplication::setApplicationName(name);
    if (hadResource)
        qputenv("RESOURCE_NAME", resource);
    else
        qunsetenv("RESOURCE_NAME");
}

} // namespace ui
