/*
 * Composes the Russian text for a start without a display and keeps it ready while the application
 * is constructed. displayRequest and noDisplayText build the text. DisplayStartGuard installs a
 * handler that holds Qt's messages back; on a fatal message it writes the text and ends the
 * process. Its destructor restores the previous handler and replays what was held.
 */
#include "app/no_display.h"
#include <QMutex>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <vector>

DisplayRequest displayRequest(const QString& platformOption, const QString& displayOption)
{
    DisplayRequest request;
    // A -platform option wins over QT_QPA_PLATFORM; with neither, platform stays empty and the
    // text gets no platform line.
    if (!platformOption.isEmpty()) {
        request.platform = platformOption;
        request.platformSource = QStringLiteral("-platform");
    } else if (const QString env = qEnvironmentVariable("QT_QPA_PLATFORM"); !env.isEmpty()) {
        request.platform = env;
        request.platformSource = QStringLiteral("QT_QPA_PLATFORM");
    }
    // Likewise -display wins over DISPLAY; WAYLAND_DISPLAY is read from the environment only.
    request.display = displayOption.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayOption;
    request.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    return request;
}

QString noDisplayText(const QString& programName, const DisplayRequest& request)
{
    QStringList lines;
    if (!request.platform.isEmpty())
        lines << QStringLiteral("Графическая платформа «%1» (%2) не запустилась.")
                     .arg(request.platform, request.platformSource);
    // With neither display named, the operator is told to start from a desktop session. Otherwise
    // the named ones are listed; with only DISPLAY set, the list has just "DISPLAY=" and its
    // value.
    if (request.display.isEmpty() && request.waylandDisplay.isEmpty()) {
        lines << QStringLiteral("Программе нужен графический сеанс, а дисплей не указан: не заданы ни DISPLAY (X11), "
                                "ни WAYLAND_DISPLAY (Wayland).");
        lines << QStringLiteral("Запустите программу в графическом сеансе рабочего стола (или укажите его дисплей "
                                "в DISPLAY или WAYLAND_DISPLAY).");
    } else {
        QStringList named;
        if (!request.display.isEmpty())
            named << QStringLiteral("DISPLAY=%1").arg(request.display);
        if (!request.waylandDisplay.isEmpty())
            named << QStringLiteral("WAYLAND_DISPLAY=%1").arg(request.waylandDisplay);
        lines << QStringLiteral("Программе нужен графический сеанс, а открыть дисплей не удалось (%1).")
                     .arg(named.join(QStringLiteral(", ")));
        lines << QStringLiteral("Проверьте, что графический сеанс запущен и открыт этому пользователю, или укажите "
                                "другой дисплей в DISPLAY (X11) или WAYLAND_DISPLAY (Wayland).");
    }
    return programName + QStringLiteral(": ") + lines.join(QStringLiteral("\n")) + QLatin1Char('\n');
}

namespace {

// A held message owns copies of the context's strings, since QMessageLogContext only holds
// pointers to them.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

QMutex guardMutex;
QtMessageHandler previousHandler = nullptr;
QByteArray noDisplayBytes;
std::vector<HeldMessage> held;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // The only fatal error while the application is being made: no platform plugin
        // could be started. What Qt said before it (the display it could not reach, the
        // plugins it knows) is replaced by the program's own words.
        std::fputs(noDisplayBytes.constData(), stderr);
        // Flushed by hand, because _Exit does not flush streams or run atexit handlers.
        std::fflush(stderr);
        std::_Exit(NoDisplayExitStatus);
    }
    QMutexLocker lock(&guardMutex);
    held.push_back({type, context.file, context.function, context.category, context.line, text});
}

} // namespace

DisplayStartGuard::DisplayStartGuard(QString text)
{
    // Encoded up front, so the fatal path only has bytes to write.
    noDisplayBytes = text.toLocal8Bit();
    // The returned handler is kept to be put back; nullptr there stands for Qt's default handler.
    previousHandler = qInstallMessageHandler(holdMessage);
}

DisplayStartGuard::~DisplayStartGuard()
{
    // Restored before the replay: qt_message_output calls whichever handler is installed, which
    // would otherwise still be holdMessage and would hold the messages again.
    qInstallMessageHandler(previousHandler);
    std::vector<HeldMessage> messages;
    {
        QMutexLocker lock(&guardMutex);
        // Swapped out under the lock and replayed outside it, so the lock is not held while the
        // previous handler runs.
        messages.swap(held);
    }
    for (const HeldMessage& m : messages) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(), m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
}
