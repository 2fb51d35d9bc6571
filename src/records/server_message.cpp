#include "records/server_message.h"
#include <QRegularExpression>
#include <QStringList>

QString serverMessageForBox(const QString& engineText)
{
    // Lines that say where in a statement or function it happened, not what happened:
    // the position in the statement (a line and its caret), and the context, which
    // runs on over the lines after it.
    static const QRegularExpression position(QStringLiteral("^\\s*(LINE|СТРОКА) \\d+:|^\\s*\\^\\s*$"));
    static const QRegularExpression context(
        QStringLiteral("^\\s*(CONTEXT|КОНТЕКСТ|QUERY|ЗАПРОС|STATEMENT|ОПЕРАТОР|LOCATION|ПОЛОЖЕНИЕ)\\s*:"));
    static const QRegularExpression severity(
        QStringLiteral("^\\s*(ERROR|FATAL|PANIC|ОШИБКА|ВАЖНО|ПАНИКА)\\s*:\\s*"));
    // A trailing "(23505)" or "QPSQL: Unable to create query" added by the driver.
    static const QRegularExpression code(QStringLiteral("\\s*\\(\\w{5}\\)\\s*$"));
    static const QRegularExpression driver(QStringLiteral("\\s*Q(PSQL|SQLITE|ODBC)\\w*:.*$"));
    // The detail and the hint say what happened and what to do: they stay.
    static const QRegularExpression telling(QStringLiteral("^\\s*(DETAIL|HINT|ПОДРОБНОСТИ|ПОДСКАЗКА)\\b"));
    QStringList kept;
    bool inContext = false;
    for (QString line : engineText.split(QLatin1Char('\n'))) {
        if (position.match(line).hasMatch())
            continue;
        if (context.match(line).hasMatch())
            inContext = true;
        if (inContext && !telling.match(line).hasMatch())
            continue;
        inContext = false;
        line.remove(severity).remove(code).remove(driver);
        if (!line.trimmed().isEmpty())
            kept.append(line.trimmed());
    }
    const QString message = kept.join(QLatin1Char('\n'));
    return message.isEmpty() ? engineText.trimmed() : message;
}
