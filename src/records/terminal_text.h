#pragma once
// Text from files, the command line or a database server, made safe to print on a
// terminal: a control character there (ESC, CR, BEL …) would be read by the terminal
// as a command, to clear the screen, move the cursor or rewrite what was printed.
#include <QString>

// `text` with every control character (C0, DEL, C1) written as "\xNN", so the
// terminal shows it instead of obeying it. Other characters are left as they are.
QString terminalText(const QString& text);
