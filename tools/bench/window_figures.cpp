// Time from the start of the process to the first painted main window.
#include "bench.h"

QList<Figure> windowFigures(BenchSession& session)
{
    session.openWindow();
    return {{QStringLiteral("time to the first window, s"), QString::number(session.windowMs / 1000.0, 'f', 3),
             QStringLiteral("<= 0.5 s")}};
}
