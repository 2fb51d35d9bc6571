#pragma once
// The database server's message as an operator reads it in a box: the statement's
// diagnosis and its detail, without the severity word, the statement context, the
// caret lines and the codes that follow it. The full text goes to the log.
#include <QString>

QString serverMessageForBox(const QString& engineText);
