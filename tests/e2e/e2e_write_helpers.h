#pragma once
// What the end-to-end tests of a settings write look at: the local log's rows, the
// indicator's colour, and a password as the meter keeps it.
#include "app/formmain.h"
#include "app/indicator_shape.h"
#include "programming/cp1251.h"
#include "programming/password.h"
#include "records/setting_table.h"
#include <QColor>
#include "window_driver.h"

inline const QColor Green(0, 255, 0);
inline const QColor Red(255, 0, 0);

// The rows of the local log, any date; -1 when the table cannot be read.
inline int loggedRows(const QString& workDir)
{
    const auto rows = SettingTable::inDirectory(workDir).selectFiltered({0, QDate(2000, 1, 1), QDate(2199, 12, 31)});
    return rows.ok() ? rows->recordCount() : -1;
}

inline bool indicatorShows(const TFormMain& w, const QColor& colour)
{
    return !WindowDriver(w).indicator()->isHidden() && WindowDriver(w).indicator()->fill() == colour;
}

// The six bytes the meter keeps for a typed password.
inline QByteArray passwordBytes(const QString& text)
{
    QByteArray bytes = toCp1251(text);
    bytes.resize(PasswordSize, '\0');
    return bytes;
}
